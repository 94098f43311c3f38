/*
 * Keeps a list of items of one class, fixed at construction, that join through their constructor
 * (InsertItem) and leave through destruction or SetCollection (RemoveItem). Each join takes the
 * next ID from a running counter and brings a cnAdded notification; during Add that notification
 * waits until the item's constructors have all run. While FUpdateCount is above zero, Changed and
 * item changes make no Update call. FIndexes hears of each append and each removal or move, from
 * the lowest shifted position, before GetIndex asks it for a position.
 */
#include "platform/classes/Collection.h"

#include "platform/classes/ClassesInternal.h"

#include <algorithm>
#include <string>

namespace vcl {

using namespace classes_detail;

namespace {
[[noreturn]] void IndexError(Integer Index) {
  throw EListError(u"List index out of bounds (" + IntStr(Index) + u")");
}
}  // namespace

// The check lets Add cast whatever Create returns to TCollectionItem.
TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(ItemClass) {
  if (!ItemClass || !ItemClass->InheritsFrom(TCollectionItem::StaticClass()))
    throw EInvalidCast(u"Invalid class typecast");
}

void TCollection::BeforeDestruction() {
  // No Update while going; the derived hooks still hear every deletion.
  FUpdateCount = 1;
  Clear();
}

TCollection::~TCollection() {
  // Each delete's item destructor takes the item out of FItems, so the loop shrinks; the count
  // keeps Update from running.
  FUpdateCount = 1;
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
  // Makes InsertItem skip its announce; it is reset on a throw so a later insert is not left
  // unannounced.
  FDeferAnnounce = true;
  TCollectionItem* item;
  try {
    item = static_cast<TCollectionItem*>(FItemClass->Create(this));
  } catch (...) {
    FDeferAnnounce = false;
    throw;
  }
  FDeferAnnounce = false;
  // Skipped when construction moved the item to another collection or already announced it.
  if (item->FCollection == this && !item->FAnnounced) Announce(item);
  return item;
}

// Index counts the new item: with 3 items, Insert(1) adds at 3 and then moves it to 1.
TCollectionItem* TCollection::Insert(Integer Index) {
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(Integer Index) {
  TCollectionItem* item = GetItem(Index);
  // The Deleting hook runs while the item is still whole and listed; its removal then follows from
  // the destructor.
  Notify(item, cnDeleting);
  delete item;
}

// Deleting from the end leaves the other items' positions alone; EndUpdate also runs on a throw,
// so the count stays matched.
void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  try {
    while (!FItems.empty()) Delete(Count() - 1);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::ClearAndResetID() {
  Clear();
  // The IDs restart only once no item holds one.
  FNextID = 0;
}

void TCollection::Move(Integer CurIndex, Integer NewIndex) { GetItem(CurIndex)->SetIndex(NewIndex); }

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID) return item;
  // Linear search; a missing ID gives nullptr.
  return nullptr;
}

TCollectionItem* TCollection::GetItem(Integer Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItem(Integer Index, TCollectionItem* Value) { GetItem(Index)->Assign(Value); }

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  // An unmatched EndUpdate must not leave the count negative, which would
  // silence every later Update.
  if (FUpdateCount > 0) --FUpdateCount;
  // Runs even on an unmatched call, so at zero it still fires Update.
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  if (!src) {
    inherited::Assign(Source);
    return;
  }
  // Clearing first would empty the source as well.
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    // Update is held back until all copies are made.
    for (Integer i = 0; i < src->Count(); ++i) Add()->Assign(src->GetItem(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// With an owner path of Form1.Grid and FPropName Columns the result is Form1.Grid.Columns; any
// missing part falls back to the class name.
String TCollection::GetNamePath() {
  String result = ClassName();
  TPersistent* owner = GetOwner();
  if (!owner) return result;
  String s = owner->GetNamePath();
  if (s.empty() || FPropName.empty()) return result;
  return s + u"." + FPropName;
}

void TCollection::Added(TCollectionItem*) {}
void TCollection::Deleting(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  switch (Action) {
    case TCollectionNotification::cnAdded: Added(Item); break;
    case TCollectionNotification::cnDeleting: Deleting(Item); break;
    case TCollectionNotification::cnExtracting: break;
  }
}

void TCollection::Update(TCollectionItem*) {}
void TCollection::SetItemName(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  FIndexes.Appended(FItems, IndexSlot);
  Item->FCollection = this;
  // IDs come from a post-increment, so a fresh collection's first item gets 0.
  Item->FID = FNextID++;
  SetItemName(Item);
  if (FDeferAnnounce) {
    // Add announces the item once its constructors have all run.
    FDeferAnnounce = false;
    return;
  }
  Announce(Item);
}

void TCollection::Announce(TCollectionItem* Item) {
  Item->FAnnounced = true;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // Only announced items send cnExtracting, so each extraction pairs with an earlier cnAdded.
  if (Item->FAnnounced) Notify(Item, cnExtracting);
  const Integer at = FIndexes.Find(FItems, Item, IndexSlot);
  // Not found gives -1, and FItems is left untouched.
  if (at >= 0) {
    FItems.erase(FItems.begin() + at);
    FIndexes.Moved(static_cast<size_t>(at));
  }
  Item->FCollection = nullptr;
  Item->FAnnounced = false;
  Changed();
}

// ---------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) {
  if (Collection) Collection->InsertItem(this);
}

void TCollectionItem::BeforeDestruction() {
  if (FCollection) FCollection->RemoveItem(this);
}

TCollectionItem::~TCollectionItem() {
  if (!FCollection) return;
  try {
    FCollection->RemoveItem(this);
  } catch (...) {
    // Out of the list regardless, so the collection never holds a freed item.
    auto& items = FCollection->FItems;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
    FCollection->FIndexes.Moved(0);
  }
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  // Removing first gives the item a fresh ID in the new collection.
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

Integer TCollectionItem::GetIndex() const {
  if (!FCollection) return -1;
  return FCollection->FIndexes.Find(FCollection->FItems, this, TCollection::IndexSlot);
}

void TCollectionItem::SetIndex(Integer Value) {
  Integer cur = GetIndex();
  if (cur < 0 || cur == Value) return;
  auto& items = FCollection->FItems;
  // Throws before the list changes.
  if (Value < 0 || Value >= static_cast<Integer>(items.size())) IndexError(Value);
  items.erase(items.begin() + cur);
  items.insert(items.begin() + Value, this);
  // Moving from 4 to 1 shifts the items at 1 to 3, so positions are stale from 1.
  FCollection->FIndexes.Moved(static_cast<size_t>(std::min(cur, Value)));
  Changed(true);
}

void TCollectionItem::SetDisplayName(const String&) { Changed(false); }
String TCollectionItem::GetDisplayName() { return ClassName(); }
TPersistent* TCollectionItem::GetOwner() { return FCollection; }

String TCollectionItem::GetNamePath() {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + u"[" + IntStr(GetIndex()) + u"]";
}

void TCollectionItem::Changed(bool AllItems) {
  // A nullptr item tells Update that the whole collection changed.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

}  // namespace vcl
