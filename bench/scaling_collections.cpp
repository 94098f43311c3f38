// Rows of the scaling benchmark over the components' collections and lists:
// clearing, adding one by one and inside an update, inserting and deleting at
// the front, one paint, selecting the last item, writing and reading the form.
#include <functional>
#include <memory>

#include "bench/Scaling.h"
#include "package/Quarn.h"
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

template <class Control, class Sheet>
double SheetsAdd(int N) {
  THost<Control> h;
  return Seconds([&] {
    h.Control->Tabs()->BeginUpdate();
    for (int i = 0; i < N; ++i) {
      // Freed with the page control, their parent: an owner would hear of
      // every sheet that joins it.
      auto* s = new Sheet(nullptr);
      s->SetCaption(Caption(i));
      s->SetPageControl(h.Control);
    }
    h.Control->Tabs()->EndUpdate();
    h.Control->SetActivePageIndex(N - 1);
    Pump();
  });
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

  Rows.push_back({"msgbar-clear", 10000, [](int N) {
                    THost<TQuarnScrollMsgBar> h;
                    for (int i = 0; i < N; ++i) h.Control->AddItem()->Text()->SetText(Caption(i));
                    Pump();
                    return Seconds([&] {
                      h.Control->Clear();
                      Pump();
                    });
                  }});
  Rows.push_back({"listview-select-last", 10000, ListViewSelectLast<TListView>});
  Rows.push_back({"quarn-listview-select-last", 10000, ListViewSelectLast<TQuarnListView>});
  Rows.push_back({"listview-columns-add", 10000, [](int N) { return ListViewColumns<TListView>(N, false); }});
  Rows.push_back({"listview-columns-add-update", 10000, [](int N) { return ListViewColumns<TListView>(N, true); }});
  Rows.push_back({"tabcontrol-add-update", 10000, TabsAdd<TTabControl>});
  Rows.push_back({"pagecontrol-add-update", 10000, SheetsAdd<TPageControl, TTabSheet>});
  Rows.push_back({"quarn-pagecontrol-add-update", 10000, SheetsAdd<TQuarnPageControl, TQuarnTabSheet>});
}
