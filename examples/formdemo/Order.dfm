object Order: TOrderForm
  Left = 0
  Top = 0
  BorderWidth = 4
  Caption = 'Order'
  ClientHeight = 220
  ClientWidth = 320
  Color = clBtnFace
  Constraints.MinHeight = 200
  Constraints.MinWidth = 300
  CustomTitleBar.ShowIcon = False
  DoubleBuffered = True
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  GlassFrame.Enabled = True
  HelpContext = 120
  HorzScrollBar.Visible = False
  OldCreateOrder = False
  PixelsPerInch = 96
  ScreenSnap = True
  TextHeight = 13
  object Title: TLabel
    Left = 8
    Top = 8
    Width = 120
    Height = 13
    Caption = 'Customer'
    IsControl = True
  end
  object Customer: TEdit
    Left = 8
    Top = 24
    Width = 150
    Height = 21
    BevelKind = bkFlat
    ParentCtl3D = False
    TabOrder = 0
    TextHint = 'Name or number'
  end
  object Payment: TComboBox
    Left = 168
    Top = 24
    Width = 140
    Height = 21
    AutoDropDownWidth = True
    Style = csDropDownList
    TabOrder = 1
    TextHint = 'How to pay'
  end
  object Options: TGroupBox
    Left = 8
    Top = 56
    Width = 300
    Height = 60
    Caption = 'Delivery'
    Ctl3D = False
    ParentCtl3D = False
    TabOrder = 2
    object Pickup: TRadioButton
      Left = 8
      Top = 20
      Width = 120
      Height = 17
      Caption = 'Pick up'
      Checked = True
      TabOrder = 0
      TabStop = True
    end
  end
  object Bar: TPanel
    Left = 0
    Top = 180
    Width = 320
    Height = 40
    Align = alBottom
    BevelOuter = bvNone
    FullRepaint = False
    ParentBackground = False
    ParentShowHint = False
    ShowHint = True
    TabOrder = 3
    object Save: TButton
      Left = 230
      Top = 8
      Width = 80
      Height = 25
      Action = SaveAction
      ImageIndex = 0
      ImageName = 'save'
      Images = Icons
      Style = bsSplitButton
      TabOrder = 0
    end
  end
  object Icons: TImageList
    Left = 16
    Top = 160
  end
  object Actions: TActionList
    Images = Icons
    Left = 48
    Top = 160
    object SaveAction: TAction
      Caption = 'Save'
      Hint = 'Saves the order'
      ImageName = 'save'
      OnExecute = SaveExecute
    end
  end
  object Menu: TPopupMenu
    AutoHotkeys = maManual
    Left = 80
    Top = 160
    object SaveItem: TMenuItem
      Action = SaveAction
      ImageName = 'save'
    end
  end
end
