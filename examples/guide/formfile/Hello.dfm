object HelloForm: THelloForm
  Left = 0
  Top = 0
  Caption = 'Hello from a form file'
  ClientHeight = 120
  ClientWidth = 360
  Color = 16250871
  Position = poScreenCenter
  object Skin: TQuarnForm
  end
  object Title: TQuarnNCLabel
    Caption = 'Hello from a form file'
  end
  object CloseButton: TQuarnSystemButton
  end
  object NameEdit: TQuarnEdit
    Left = 16
    Top = 24
    Width = 200
    Height = 28
    Text = 'World'
  end
  object GreetButton: TQuarnButton
    Left = 228
    Top = 24
    Width = 116
    Height = 28
    Caption = 'Greet'
    Enabled = True
    OnClick = GreetButtonClick
  end
  object Answer: TQuarnLabel
    Left = 16
    Top = 72
    Width = 10
    Height = 10
    Caption = 'Nobody greeted yet.'
  end
end
