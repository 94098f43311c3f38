// Rows of the scaling benchmark over the components' collections and lists:
// clearing, adding one by one and inside an update, inserting and deleting at
// the front, one paint, selecting the last item, writing and reading the form.
#include <functional>
#include <memory>

#include "bench/Scaling.h"
#include "package/Quarn.h"
#include "graphics/raster/Pix32_Image_qn.h"
#include "graphics/raster/Pix32_Layers_qn.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/controls/uQuarnListView.h"
#include "skin/controls/uQuarnTabs.h"
#include "skin/extended/uQuarnIconButtonList.h"
#include "skin/extended/uQuarnImageSlider.h"
#include "skin/extended/uQuarnScrollMsgBar.h"
#include "skin/extended/uQuarnTabset.h"
#include "skin/extended/uQuarnTagsBox.h"
#include "skin/extended/uQuarnToolbar.h"
#include "treeview/uQuarnLazyTree.h"

using namespace qn;

namespace {

void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// A shown form holding one control of kind T.
template <class T>
struct THost {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  T* Control;
  THost() {
    Form->SetPosition(poDesigned);
    Form->SetBounds(20, 20, 640, 480);
    Control = new T(Form.get());
    Control->SetParent(Form.get());
    Control->SetBounds(8, 8, 600, 400);
    Form->Show();
    // Skinned controls show their last picture for a moment after a resize.
    Sleep(30);
    Pump();
  }
};

String Caption(int I) { return u"Item " + IntToStr(I); }

// Fills a collection through Add: inside one update when Update is set.
template <class C, class Fill>
void AddItems(C* Items, int N, bool Update, Fill&& Each) {
  if (Update) Items->BeginUpdate();
  for (int i = 0; i < N; ++i) Each(Items->Add(), i);
  if (Update) Items->EndUpdate();
}

// The rows every collection of a control gets: add one by one and inside an
// update, clear, insert and delete at the front, one paint, write the form
// and read it back.
template <class T, class Items, class Fill>
void CollectionRows(std::vector<ScalingRow>& Rows, const std::string& Name, Items&& ItemsOf, Fill&& Each) {
  auto add = [=](bool Update) {
    return [=](int N) {
      THost<T> h;
      return Seconds([&] {
        AddItems(ItemsOf(h.Control), N, Update, Each);
        Pump();
      });
    };
  };
  auto filled = [=](int N, auto&& Op) {
    THost<T> h;
    AddItems(ItemsOf(h.Control), N, true, Each);
    Pump();
    return Seconds([&] {
      Op(h.Control);
      Pump();
    });
  };
  Rows.push_back({Name + "-add", 10000, add(false)});
  Rows.push_back({Name + "-add-update", 10000, add(true)});
  Rows.push_back({Name + "-clear", 10000, [=](int N) { return filled(N, [&](T* c) { ItemsOf(c)->Clear(); }); }});
  Rows.push_back({Name + "-insert-front", 10000, [=](int N) {
                    return filled(N, [&](T* c) {
                      auto* items = ItemsOf(c);
                      Each(static_cast<decltype(items->Add())>(items->Insert(0)), N);
                    });
                  }});
  Rows.push_back(
      {Name + "-delete-front", 10000, [=](int N) { return filled(N, [&](T* c) { ItemsOf(c)->Delete(0); }); }});
  Rows.push_back({Name + "-paint", 10000, [=](int N) {
                    return filled(N, [&](T* c) {
                      c->Invalidate();
                      c->Update();
                    });
                  }});
  Rows.push_back({Name + "-write-read", 10000, [=](int N) {
                    return filled(N, [&](T* c) {
                      TMemoryStream s;
                      s.WriteComponent(c);
                      s.SetPosition(0);
                      std::unique_ptr<T> copy = std::make_unique<T>(nullptr);
                      s.ReadComponent(copy.get());
                    });
                  }});
}

// A list view in report view with one column and N items.
template <class T>
double ListViewSelectLast(int N) {
  THost<T> h;
  h.Control->SetViewStyle(vsReport);
  h.Control->Columns()->Add()->SetCaption(u"Name");
  h.Control->Items()->BeginUpdate();
  for (int i = 0; i < N; ++i) h.Control->Items()->Add()->SetCaption(Caption(i));
  h.Control->Items()->EndUpdate();
  h.Control->Items()->Item(0)->SetSelected(true);
  Pump();
  TListItem* last = h.Control->Items()->Item(N - 1);
  return Seconds([&] {
    h.Control->SetSelected(last);
    last->MakeVisible(false);
    Pump();
  });
}

template <class T>
double ListViewColumns(int N, bool Update) {
  THost<T> h;
  h.Control->SetViewStyle(vsReport);
  TListColumns* cols = h.Control->Columns();
  return Seconds([&] {
    if (Update) cols->BeginUpdate();
    for (int i = 0; i < N; ++i) {
      TListColumn* c = cols->Add();
      c->SetCaption(Caption(i));
      if (i == 0) c->SetAutoSize(true);
    }
    if (Update) cols->EndUpdate();
    Pump();
  });
}

template <class T>
double TabsAdd(int N) {
  THost<T> h;
  return Seconds([&] {
    h.Control->Tabs()->BeginUpdate();
    for (int i = 0; i < N; ++i) h.Control->Tabs()->Add(Caption(i));
    h.Control->Tabs()->EndUpdate();
    h.Control->SetTabIndex(N - 1);
    Pump();
  });
}

// N sheets added to a page control inside one update of its tabs.
template <class Sheet, class Control>
void AddSheets(Control* Pages, int N) {
  Pages->Tabs()->BeginUpdate();
  for (int i = 0; i < N; ++i) {
    // Freed with the page control, their parent: an owner would hear of
    // every sheet that joins it.
    auto* s = new Sheet(nullptr);
    s->SetCaption(Caption(i));
    s->SetPageControl(Pages);
  }
  Pages->Tabs()->EndUpdate();
}

template <class Control, class Sheet>
double SheetsAdd(int N) {
  THost<Control> h;
  return Seconds([&] {
    AddSheets<Sheet>(h.Control, N);
    h.Control->SetActivePageIndex(N - 1);
    Pump();
  });
}

// N tabs added to a shown tab control inside one update, then painted.
void AddTabs(TTabControl* Tabs, int N) {
  Tabs->Tabs()->BeginUpdate();
  for (int i = 0; i < N; ++i) Tabs->Tabs()->Add(Caption(i));
  Tabs->Tabs()->EndUpdate();
  Tabs->SetTabIndex(N - 1);
  Pump();
}

// A shown image view in optimizer mode holding N small bitmap layers;
// Fn(host, add) adds them and measures what it does.
template <class Op>
double ImageLayers(int N, Op&& Fn) {
  THost<TImgView32> h;
  h.Control->SetRepaintMode(rmOptimizer);
  h.Control->Bitmap()->SetSize(600, 400);
  Pump();
  auto add = [&] {
    TLayerCollection* layers = h.Control->Layers();
    for (int i = 0; i < N; ++i) {
      auto* l = static_cast<TBitmapLayer*>(layers->Add(TBitmapLayer::StaticClass()));
      l->Bitmap()->SetSize(8, 8);
      const float x = float(i % 70) * 8, y = float(i / 70 % 50) * 8;
      l->SetLocation(TFloatRect(x, y, x + 8, y + 8));
    }
  };
  return Fn(h, add);
}

// 100 tabs inserted at the front of a shown tab control of N tabs, one by
// one, or 100 deleted from the front.
double TabsFront(int N, bool Delete) {
  THost<TTabControl> h;
  AddTabs(h.Control, N);
  TStrings* tabs = h.Control->Tabs();
  return Seconds([&] {
    for (int i = 0; i < 100; ++i) {
      if (Delete) tabs->Delete(0);
      else tabs->Insert(0, Caption(i));
    }
    Pump();
  });
}

// The last 100 sheets of a shown page control of N sheets moved to the
// front, one by one.
template <class Control, class Sheet>
double SheetsToFront(int N) {
  THost<Control> h;
  AddSheets<Sheet>(h.Control, N);
  h.Control->SetActivePageIndex(0);
  Pump();
  return Seconds([&] {
    for (int i = 0; i < 100; ++i) h.Control->Pages(N - 1)->SetPageIndex(0);
    Pump();
  });
}

// A shown tab control of N tabs written, and read back into a second one
// that is then shown on the form.
double TabsWriteRead(int N) {
  THost<TTabControl> h;
  AddTabs(h.Control, N);
  return Seconds([&] {
    TMemoryStream s;
    s.WriteComponent(h.Control);
    s.SetPosition(0);
    auto* copy = new TTabControl(h.Form.get());
    s.ReadComponent(copy);
    copy->SetParent(h.Form.get());
    copy->SetTabIndex(N - 1);
    Pump();
  });
}

// A shown list view in report view with N columns and a screen of rows.
template <class T, class Op>
double ListViewManyColumns(int N, Op&& Fn) {
  THost<T> h;
  h.Control->SetViewStyle(vsReport);
  TListColumns* cols = h.Control->Columns();
  cols->BeginUpdate();
  for (int i = 0; i < N; ++i) {
    TListColumn* c = cols->Add();
    c->SetCaption(Caption(i));
    c->SetWidth(60);
  }
  cols->EndUpdate();
  h.Control->Items()->BeginUpdate();
  for (int i = 0; i < 30; ++i) {
    TListItem* it = h.Control->Items()->Add();
    it->SetCaption(Caption(i));
    it->SubItems()->Add(Caption(i));
  }
  h.Control->Items()->EndUpdate();
  Pump();
  return Seconds([&] {
    Fn(h.Control);
    Pump();
  });
}

template <class T>
void ListViewColumnRows(std::vector<ScalingRow>& Rows, const std::string& Name) {
  Rows.push_back({Name + "-columns-clear", 10000, [](int N) {
                    return ListViewManyColumns<T>(N, [](T* c) { c->Columns()->Clear(); });
                  }});
  // The view and its header.
  Rows.push_back({Name + "-columns-paint", 10000, [](int N) {
                    return ListViewManyColumns<T>(N, [](T* c) {
                      RedrawWindow(c->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                    });
                  }});
  Rows.push_back({Name + "-columns-scroll-end", 10000, [](int N) {
                    return ListViewManyColumns<T>(N, [](T* c) {
                      SendMessageW(c->Handle(), WM_HSCROLL, SB_RIGHT, 0);
                      RedrawWindow(c->Handle(), nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
                    });
                  }});
}

}  // namespace

void AddCollectionRows(std::vector<ScalingRow>& Rows) {
  CollectionRows<TQuarnTagsBox>(
      Rows, "tagsbox", [](TQuarnTagsBox* c) { return c->Items(); },
      [](TQnTagsBoxItem* it, int i) { it->SetCaption(Caption(i)); });
  CollectionRows<TQuarnIconButtonList>(
      Rows, "iconlist", [](TQuarnIconButtonList* c) { return c->Items(); },
      [](TQnIconButtonItem* it, int i) { it->SetCaption(Caption(i)); });
  CollectionRows<TQuarnImageSlider>(
      Rows, "slider", [](TQuarnImageSlider* c) { return c->Images(); }, [](TQuarnSliderItem*, int) {});
  CollectionRows<TQuarnToolbar>(
      Rows, "toolbar", [](TQuarnToolbar* c) { return c->Items(); },
      [](TQuarnToolbarItem* it, int i) { it->Text()->SetText(Caption(i)); });
  CollectionRows<TQuarnTabset>(
      Rows, "tabset", [](TQuarnTabset* c) { return c->Items(); },
      [](TQuarnToolbarItem* it, int i) { it->Text()->SetText(Caption(i)); });
  CollectionRows<TQuarnLazyStringTree>(
      Rows, "tree-columns", [](TQuarnLazyStringTree* c) { return c->Header()->Columns(); },
      [](TLazyTreeColumn* it, int i) { it->SetText(Caption(i)); });

  Rows.push_back({"msgbar-add", 10000, [](int N) {
                    THost<TQuarnScrollMsgBar> h;
                    return Seconds([&] {
                      for (int i = 0; i < N; ++i) h.Control->AddItem()->Text()->SetText(Caption(i));
                      Pump();
                    });
                  }});
  Rows.push_back({"msgbar-clear", 10000, [](int N) {
                    THost<TQuarnScrollMsgBar> h;
                    for (int i = 0; i < N; ++i) h.Control->AddItem()->Text()->SetText(Caption(i));
                    Pump();
                    return Seconds([&] {
                      h.Control->Clear();
                      Pump();
                    });
                  }});
  Rows.push_back({"image-layers-add", 10000, [](int N) {
                    return ImageLayers(N, [](auto&, auto& add) {
                      return Seconds([&] {
                        add();
                        Pump();
                      });
                    });
                  }});
  Rows.push_back({"image-layers-clear", 10000, [](int N) {
                    return ImageLayers(N, [](auto& h, auto& add) {
                      add();
                      Pump();
                      return Seconds([&] {
                        h.Control->Layers()->Clear();
                        Pump();
                      });
                    });
                  }});
  // Layers freed one by one, the last first, before a paint measured them:
  // each is still waiting to be measured.
  Rows.push_back({"image-layers-add-free-unpainted", 10000, [](int N) {
                    return ImageLayers(N, [](auto& h, auto& add) {
                      return Seconds([&] {
                        add();
                        TLayerCollection* layers = h.Control->Layers();
                        while (layers->Count() > 0) delete layers->Items(layers->Count() - 1);
                        Pump();
                      });
                    });
                  }});
  Rows.push_back({"listview-select-last", 10000, ListViewSelectLast<TListView>});
  Rows.push_back({"quarn-listview-select-last", 10000, ListViewSelectLast<TQuarnListView>});
  Rows.push_back({"listview-columns-add", 10000, [](int N) { return ListViewColumns<TListView>(N, false); }});
  Rows.push_back({"listview-columns-add-update", 10000, [](int N) { return ListViewColumns<TListView>(N, true); }});
  Rows.push_back({"tabcontrol-add-update", 10000, TabsAdd<TTabControl>});
  Rows.push_back({"pagecontrol-add-update", 10000, SheetsAdd<TPageControl, TTabSheet>});
  Rows.push_back({"quarn-pagecontrol-add-update", 10000, SheetsAdd<TQuarnPageControl, TQuarnTabSheet>});
  Rows.push_back({"tabcontrol-insert-front-100", 1000, [](int N) { return TabsFront(N, false); }});
  Rows.push_back({"tabcontrol-delete-front-100", 1000, [](int N) { return TabsFront(N, true); }});
  Rows.push_back({"pagecontrol-move-front-100", 1000, SheetsToFront<TPageControl, TTabSheet>});
  Rows.push_back({"quarn-pagecontrol-move-front-100", 1000, SheetsToFront<TQuarnPageControl, TQuarnTabSheet>});
  Rows.push_back({"tabcontrol-write-read", 10000, TabsWriteRead});
  ListViewColumnRows<TListView>(Rows, "listview");
  ListViewColumnRows<TQuarnListView>(Rows, "quarn-listview");
}
