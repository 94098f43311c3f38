/*
 * Checks that TCollection runs its hooks in a fixed order, and checks item IDs, indexes, name
 * paths, Assign and items moving between collections. TLogCollection writes each Notify, Added,
 * Deleting and Update call into gLog, which a scoped TLog points at. Each test compares the lines
 * one operation produced. TNamedItem carries a Tag so each log line can name its item. The last
 * test checks random indexes against a mirror vector, then bounds renumbering work through
 * TIndexCache::Renumbered.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/classes/Classes.h"

namespace t_collection_test {

using namespace vcl;

namespace {

// Null while no TLog exists, so Log drops its lines then; each test needs its own TLog before
// building collections.
std::vector<std::string>* gLog = nullptr;
void Log(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

// Tag starts as "new", so hooks fired during Add and Insert name the item "new" until the test
// retags it.
class TNamedItem : public TCollectionItem {
  QN_CLASS_CREATE(TNamedItem, TCollectionItem, TCollection)
 public:
  explicit TNamedItem(TCollection* c) : TCollectionItem(c), Tag("new") {}
  std::string Tag;
  void Assign(TPersistent* Source) override {
    // Only another TNamedItem can be copied here; anything else goes to the base Assign, which
    // AssignCopiesItemsInOneBracket shows throws EConvertError.
    if (auto* s = dynamic_cast<TNamedItem*>(Source)) Tag = s->Tag;
    else inherited::Assign(Source);
  }
  // Changed(false) reports this item ("Update a"), while Changed(true) reports the whole
  // collection ("Update nil").
  void Touch() { Changed(false); }
  void TouchAll() { Changed(true); }

 protected:
  String GetDisplayName() override { return FromUtf8(Tag); }
};

// Hooks see fully built items: the tag is set by TNamedItem's constructor.
std::string Who(TCollectionItem* item) {
  // A null item stands for a whole-collection Update.
  if (!item) return "nil";
  auto* n = dynamic_cast<TNamedItem*>(item);
  return n ? n->Tag : "?";
}

class TLogCollection : public TCollection {
  QN_CLASS(TLogCollection, TCollection)
 public:
  TLogCollection() : TCollection(TNamedItem::StaticClass()) {}
  TNamedItem* Item(Integer i) const { return static_cast<TNamedItem*>(GetItem(i)); }

 protected:
  void Added(TCollectionItem* Item) override { Log("Added " + Who(Item)); }
  void Deleting(TCollectionItem* Item) override { Log("Deleting " + Who(Item)); }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    // Any action other than cnAdded or cnDeleting is logged as cnExtracting.
    const char* a = Action == cnAdded ? "cnAdded" : Action == cnDeleting ? "cnDeleting" : "cnExtracting";
    // Logging Count() shows the item is still counted: Delete with two items logs count=2 for both
    // cnDeleting and cnExtracting.
    Log(std::string("Notify ") + a + " " + Who(Item) + " count=" + std::to_string(Count()));
    inherited::Notify(Item, Action);
  }
  void Update(TCollectionItem* Item) override { Log("Update " + Who(Item)); }
};

// Take empties Lines, so each expectation sees only the hooks of the operations since the last
// Take.
struct TLog {
  TLog() { gLog = &Lines; }
  ~TLog() { gLog = nullptr; }
  std::vector<std::string> Take() {
    auto r = Lines;
    Lines.clear();
    return r;
  }
  std::vector<std::string> Lines;
};

using Lines = std::vector<std::string>;

std::vector<std::string> Tags(const TLogCollection& c) {
  std::vector<std::string> r;
  for (Integer i = 0; i < c.Count(); ++i) r.push_back(c.Item(i)->Tag);
  return r;
}

}  // namespace

TEST(Platform_Collection, HookOrderOutsideAnUpdateBracket) {
  TLog log;
  TLogCollection c;
  auto* a = static_cast<TNamedItem*>(c.Add());
  // Add notifies once the item is counted (count=1), then calls Added, then a whole-collection
  // Update.
  EXPECT_EQ(log.Take(), (Lines{"Notify cnAdded new count=1", "Added new", "Update nil"}));
  a->Tag = "a";
  auto* b = static_cast<TNamedItem*>(c.Insert(0));
  b->Tag = "b";
  // Insert is Add and a move: two whole-collection updates.
  EXPECT_EQ(log.Take(), (Lines{"Notify cnAdded new count=2", "Added new", "Update nil", "Update nil"}));
  EXPECT_EQ(Tags(c), (Lines{"b", "a"}));
  // Reordering fires no Notify, only the whole-collection Update.
  a->SetIndex(0);
  EXPECT_EQ(log.Take(), (Lines{"Update nil"}));
  a->Touch();
  a->TouchAll();
  EXPECT_EQ(log.Take(), (Lines{"Update a", "Update nil"}));
  c.Delete(0);
  // Deleting runs while the item is still listed; extraction follows.
  EXPECT_EQ(log.Take(), (Lines{"Notify cnDeleting a count=2", "Deleting a", "Notify cnExtracting a count=2",
                               "Update nil"}));
  c.Add();
  log.Take();
  c.Clear();
  EXPECT_EQ(log.Take(), (Lines{"Notify cnDeleting new count=2", "Deleting new", "Notify cnExtracting new count=2",
                               "Notify cnDeleting b count=1", "Deleting b", "Notify cnExtracting b count=1",
                               "Update nil"}));
  c.Clear();  // nothing to clear: no update either
  EXPECT_TRUE(log.Take().empty());
}

TEST(Platform_Collection, UpdatesWaitForTheOutermostEndUpdate) {
  TLog log;
  TLogCollection c;
  // Two BeginUpdate calls nest, so UpdateCount() is 2 and Update stays silent until both are
  // ended; Notify, Added and Deleting still fire at once.
  c.BeginUpdate();
  c.BeginUpdate();
  auto* a = static_cast<TNamedItem*>(c.Add());
  c.Add()->SetIndex(0);
  a->Touch();
  c.Delete(1);
  c.Clear();
  EXPECT_EQ(c.UpdateCount(), 2);
  EXPECT_EQ(log.Take(), (Lines{"Notify cnAdded new count=1", "Added new", "Notify cnAdded new count=2", "Added new",
                               "Notify cnDeleting new count=2", "Deleting new", "Notify cnExtracting new count=2",
                               "Notify cnDeleting new count=1", "Deleting new", "Notify cnExtracting new count=1"}));
  // Only the inner bracket closes here, so the count is back at 1 and no Update runs yet.
  c.EndUpdate();
  EXPECT_TRUE(log.Take().empty());
  c.EndUpdate();
  EXPECT_EQ(log.Take(), (Lines{"Update nil"}));
  c.EndUpdate();  // unmatched: the count stays at 0 and later updates still run
  log.Take();
  c.Add();
  EXPECT_EQ(log.Take().back(), "Update nil");
}

TEST(Platform_Collection, IdsIndexesAndNamePaths) {
  TComponent form(nullptr);
  form.SetName(u"Form1");
  TOwnedCollection c(&form, TNamedItem::StaticClass());
  // IDs 0 to 3; Delete(1) drops ID 1, so the next item gets ID 4 and ID 2 now sits at index 1.
  for (int i = 0; i < 4; ++i) c.Add();
  c.Delete(1);
  TCollectionItem* e = c.Add();
  EXPECT_EQ(e->ID(), 4);  // IDs are never reused
  EXPECT_EQ(c.FindItemID(1), nullptr);
  EXPECT_EQ(c.FindItemID(2), c.Items(1));
  // e is at index 3, the last of four; moving it to 0 shifts the others up.
  c.Move(3, 0);
  EXPECT_EQ(c.Items(0), e);
  EXPECT_EQ(e->Index(), 0);
  // Index 9 is beyond the four items, so SetIndex throws EListError.
  EXPECT_THROW(e->SetIndex(9), EListError);
  EXPECT_THROW(c.Items(4), EListError);
  EXPECT_EQ(c.Owner(), &form);
  // With no property name the path is just the class name, even though an owner exists.
  EXPECT_EQ(c.GetNamePath(), u"TOwnedCollection");  // no property name known
  c.SetPropName(u"Items");
  EXPECT_EQ(c.GetNamePath(), u"Form1.Items");
  EXPECT_EQ(e->GetNamePath(), u"Form1.Items[0]");
  EXPECT_EQ(e->DisplayName(), u"new");
  // An item with no collection falls back to its class name for both path and display name.
  TCollectionItem loose(nullptr);
  EXPECT_EQ(loose.GetNamePath(), u"TCollectionItem");
  EXPECT_EQ(loose.DisplayName(), u"TCollectionItem");
  // After this reset, numbering starts again at 0.
  c.ClearAndResetID();
  EXPECT_EQ(c.Add()->ID(), 0);
  // The item class must derive from TCollectionItem; TObject does not.
  EXPECT_THROW(TCollection{TObject::StaticClass()}, EInvalidCast);
}

TEST(Platform_Collection, AssignCopiesItemsInOneBracket) {
  TLog log;
  TLogCollection a, b;
  for (const char* t : {"x", "y", "z"}) static_cast<TNamedItem*>(a.Add())->Tag = t;
  b.Add();
  log.Take();
  // b's one old item is replaced by copies of x, y and z, with a single Update at the end of the
  // bracket.
  b.Assign(&a);
  EXPECT_EQ(Tags(b), (Lines{"x", "y", "z"}));
  auto lines = log.Take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Update nil"), 1);
  EXPECT_EQ(lines.back(), "Update nil");
  b.Assign(&b);  // assigning to itself keeps the items
  EXPECT_EQ(Tags(b), (Lines{"x", "y", "z"}));
  // SetItem copies a.Item(2)'s Tag into b's first item through TNamedItem::Assign.
  b.SetItem(0, a.Item(2));
  EXPECT_EQ(b.Item(0)->Tag, "z");
  TCollection plain(TCollectionItem::StaticClass());
  plain.Add();
  EXPECT_THROW(plain.SetItem(0, a.Item(0)), EConvertError);
  EXPECT_THROW(b.Assign(&plain), EConvertError);  // items that cannot copy each other
}

TEST(Platform_Collection, ItemsMoveBetweenCollectionsAndDieCleanly) {
  TLog log;
  auto* c = new TLogCollection;
  TLogCollection other;
  auto* a = static_cast<TNamedItem*>(c->Add());
  a->Tag = "a";
  log.Take();
  // Moving an item extracts it from c without Deleting, then adds it to other; each collection
  // sends its own Update.
  a->SetCollection(&other);
  EXPECT_EQ(log.Take(), (Lines{"Notify cnExtracting a count=1", "Update nil", "Notify cnAdded a count=1", "Added a",
                               "Update nil"}));
  EXPECT_EQ(c->Count(), 0);
  EXPECT_EQ(a->Collection(), &other);
  delete a;  // an item freed directly leaves its collection first
  EXPECT_EQ(log.Take(), (Lines{"Notify cnExtracting a count=1", "Update nil"}));
  EXPECT_EQ(other.Count(), 0);
  for (const char* t : {"p", "q"}) static_cast<TNamedItem*>(c->Add())->Tag = t;
  log.Take();
  delete c;  // the derived hooks still hear every deletion, without updates
  EXPECT_EQ(log.Take(), (Lines{"Notify cnDeleting q count=2", "Deleting q", "Notify cnExtracting q count=2",
                               "Notify cnDeleting p count=1", "Deleting p", "Notify cnExtracting p count=1"}));
}

// Indexes against a plain list kept beside the collection, through random
// adds, inserts, deletes, moves and items leaving; then the work an index
// asked in a loop and a clear cost must follow the count.
TEST(Platform_Collection, IndexesStayRightAndCostWorkInProportion) {
  // The fixed seed makes the run repeatable, and a failing ASSERT reports its step.
  std::mt19937 rng(184);
  TCollection c(TCollectionItem::StaticClass()), other(TCollectionItem::StaticClass());
  std::vector<TCollectionItem*> mirror;
  for (int step = 0; step < 3000; ++step) {
    // pick is 0 when the list is empty, so Insert(0) still works on an empty collection.
    const int n = int(mirror.size()), pick = n ? int(rng() % unsigned(n)) : 0;
    switch (rng() % 5) {
      case 0: mirror.push_back(c.Add()); break;
      case 1: mirror.insert(mirror.begin() + pick, c.Insert(pick)); break;
      case 2:
        if (n) c.Delete(pick), mirror.erase(mirror.begin() + pick);
        break;
      case 3:
        if (n) {
          const int to = int(rng() % unsigned(n));
          c.Move(pick, to);
          TCollectionItem* it = mirror[size_t(pick)];
          mirror.erase(mirror.begin() + pick);
          mirror.insert(mirror.begin() + to, it);
        }
        break;
      case 4:
        // An item leaving for other must leave c's indexes consistent, just as Delete does.
        if (n) mirror[size_t(pick)]->SetCollection(&other), mirror.erase(mirror.begin() + pick);
        break;
    }
    // One random position is probed per step, so stale cached indexes anywhere in the list get
    // caught over the run.
    const size_t probe = mirror.empty() ? 0 : rng() % mirror.size();
    if (!mirror.empty()) {
      ASSERT_EQ(mirror[probe]->Index(), Integer(probe)) << "step " << step;
    }
  }
  // Items that moved in from c must be numbered 0, 1, 2 and so on in other as well.
  for (Integer i = 0; i < other.Count(); ++i) EXPECT_EQ(other.Items(i)->Index(), i);
  auto work = [](int n) {
    TCollection items(TCollectionItem::StaticClass());
    for (int i = 0; i < n; ++i) items.Add();
    // Renumbered only grows, so the difference counts the renumbering done by this sequence alone.
    const int64_t before = TIndexCache::Renumbered;
    // Moving the first item to the end shifts every other index, and the loop below then asks for
    // each one.
    items.Items(0)->SetIndex(n - 1);
    for (TCollectionItem* it : items) it->Index();
    items.Delete(0);
    items.Clear();
    return TIndexCache::Renumbered - before;
  };
  // Ten times the items may cost at most ten times the renumbering plus 10, so cost grows in step
  // with the count rather than with its square.
  EXPECT_LE(work(20000), 10 * work(2000) + 10);
}

}  // namespace t_collection_test
