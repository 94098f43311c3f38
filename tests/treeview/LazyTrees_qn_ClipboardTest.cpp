// Cut, copy and paste of nodes through the OLE clipboard, and the shared
// insertion of paste and drop: moves between trees of this process, copies
// with their change reasons and refusals, flushing that outlives the tree,
// and payloads from strangers that lie about their size or break off.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ole/ActiveX.h"
#include "tests/treeview/LazyTrees_qn_StreamTestSupport.h"
#include "treeview/LazyTrees_qn.h"

namespace t_lazy_trees_qn_clipboard_test {

using namespace qn;
using namespace streamtest;

namespace {

// A host tree that records every structure-change reason and counts OnNodeCopying calls, with a
// switch to refuse copies. The constructor turns on multi-selection so one cut can take several
// nodes, and adds the "Lazy Tree Data" format that cut and copy render into.
class TClipTree : public THostTree {
  QN_CLASS(TClipTree, THostTree)
 public:
  using TBaseLazyTree_qn::DoStateChange;
  std::vector<TChangeReason> Reasons;
  Integer CopyingAsked = 0;
  bool RefuseCopies = false;
  TClipTree() {
    // Asked once for each node copy. A move between trees does not ask, as the first test checks,
    // so CopyingAsked tells copies from moves.
    OnNodeCopying = [this](TBaseLazyTree_qn*, PLazyNode, PLazyNode, bool& Allowed) {
      ++CopyingAsked;
      Allowed = !RefuseCopies;
    };
    SetMulti(true);
    ClipboardFormats()->Add(u"Lazy Tree Data");
  }
  // The reason is recorded before the base handles it, so Reasons keeps the order of notification,
  // and front() is the first change a paste makes.
  void StructureChange(PLazyNode Node, TChangeReason Reason) override {
    Reasons.push_back(Reason);
    THostTree::StructureChange(Node, Reason);
  }
  // Top-level nodes with the given ids and captions "n<id>".
  void Fill(std::initializer_list<Cardinal> Ids) {
    for (Cardinal id : Ids) {
      PLazyNode n = AddChild(nullptr);
      InitNode(n);
      SetId(n, id);
      // Only ids 0 to 9 give a digit: id 3 yields "n3".
      Captions[id] = u"n" + String(std::u16string(1, char16_t(u'0' + id)));
    }
    // Set-up additions are dropped so the tests see only the reasons of the step under test.
    Reasons.clear();
  }
  PLazyNode Nth(Cardinal I) {
    PLazyNode n = RootNode()->FirstChild;
    while (n && I-- > 0) n = n->NextSibling;
    return n;
  }
  // Lists top-level ids only, in sibling order. Children are checked through FirstChild and
  // ChildCount.
  std::vector<Cardinal> TopIds() {
    std::vector<Cardinal> ids;
    for (PLazyNode n = RootNode()->FirstChild; n; n = n->NextSibling) ids.push_back(Id(n));
    return ids;
  }
};

// Starts OLE for one test. The destructor empties the clipboard before uninitialising, so no data
// object put there by this test reaches the next one.
struct TOle {
  TOle() { EXPECT_GE(OleInitialize(nullptr), 0); }
  ~TOle() {
    OleSetClipboard(nullptr);
    OleUninitialize();
  }
};

// A stranger's data object that serves fixed bytes as "Lazy Tree Data".
class TPayload : public TInterfacedObject, public virtual IDataObject {
  QN_CLASS(TPayload, TInterfacedObject)
  QN_INTERFACES(IDataObject)
 public:
  // FTymed picks the medium: TYMED_HGLOBAL serves the bytes in global memory, any other value
  // serves them in an IStream.
  TPayload(std::vector<Byte> Bytes, DWORD Tymed) : FBytes(std::move(Bytes)), FTymed(Tymed) {}
  // *M is cleared first, so a refused format leaves an empty medium. The receiver gets the handle
  // or stream and releases it.
  HRESULT GetData(const FORMATETC* F, STGMEDIUM* M) override {
    *M = STGMEDIUM{};
    if (!F || F->cfFormat != CF_LAZYTREE) return DV_E_FORMATETC;
    if (FTymed == TYMED_HGLOBAL) {
      HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, FBytes.size());
      // Memory is locked and filled only when there are bytes. An empty payload gives a zero-sized
      // handle.
      if (!FBytes.empty()) std::memcpy(GlobalLock(h), FBytes.data(), FBytes.size()), GlobalUnlock(h);
      M->tymed = TYMED_HGLOBAL;
      M->hGlobal = h;
      return S_OK;
    }
    IStream* s = nullptr;
    // With TRUE the stream frees its memory when the reader releases it.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &s) != S_OK) return E_OUTOFMEMORY;
    ULONG w = 0;
    if (!FBytes.empty()) s->Write(FBytes.data(), ULONG(FBytes.size()), &w);
    // The reader starts at the stream's current position, which after Write is the end. Without
    // this seek it would read nothing.
    s->Seek(0, STREAM_SEEK_SET, nullptr);
    M->tymed = TYMED_ISTREAM;
    M->pstm = s;
    return S_OK;
  }
  HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(const FORMATETC* F) override {
    return F && F->cfFormat == CF_LAZYTREE ? S_OK : DV_E_FORMATETC;
  }
  HRESULT GetCanonicalFormatEtc(const FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(const FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  // *E is nulled so a caller that ignores the error releases nothing. A reader must ask for the
  // format directly.
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC** E) override {
    if (E) *E = nullptr;
    return E_NOTIMPL;
  }
  HRESULT DAdvise(const FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::vector<Byte> FBytes;
  DWORD FTymed;
};

// The node chunks of one node of a tree, as the data object renders them.
std::vector<Byte> NodeChunks(TClipTree& Tree, PLazyNode Node) {
  // The bytes WriteNode produces for one node, without the leading count that the HGLOBAL medium
  // carries.
  TMemoryStream s;
  Tree.WriteNode(&s, Node);
  auto* p = static_cast<const Byte*>(s.Memory());
  return std::vector<Byte>(p, p + s.Size());
}

// Puts a 4-byte count in host byte order before the chunks. N may differ from the chunk size to
// model a lying header: with 40 chunk bytes and N = 41, the buffer is 44 bytes long but claims 41.
std::vector<Byte> WithCount(const std::vector<Byte>& Chunks, int32_t N) {
  std::vector<Byte> v(4 + Chunks.size());
  std::memcpy(v.data(), &N, 4);
  std::copy(Chunks.begin(), Chunks.end(), v.begin() + 4);
  return v;
}

}  // namespace

TEST(LazyTrees_qn_Clipboard, CutInOneTreeAndPasteInAnotherMovesTheNodes) {
  TOle ole;
  TClipTree src, dst;
  src.Fill({1, 2, 3});
  dst.Fill({7});
  src.AddToSelection(src.Nth(1));
  src.AddToSelection(src.Nth(2));
  // Cutting only marks nodes 2 and 3. They stay in src until the paste takes them, which the
  // pending state and CutCopyCount show.
  src.CutToClipBoard();
  EXPECT_TRUE(src.TreeStates().Contains(tsCutPending));
  EXPECT_EQ(src.CutCopyCount(), 2u);
  dst.SetFocusedNode(dst.Nth(0));
  // amInsertAfter on focused node 7 puts the moved nodes after it, in their old order.
  dst.SetDefaultPasteMode(amInsertAfter);
  EXPECT_TRUE(dst.PasteFromClipboard());
  EXPECT_EQ(dst.TopIds(), (std::vector<Cardinal>{7, 2, 3}));
  EXPECT_EQ(src.TopIds(), (std::vector<Cardinal>{1}));
  EXPECT_EQ(dst.CopyingAsked, 0) << "a move is no copy";
  // A move finishes the cut, clearing the pending state and both marks.
  EXPECT_FALSE(src.TreeStates().Contains(tsCutPending));
  EXPECT_EQ(src.CutCopyCount(), 0u);
  // A second paste has nothing of the source any more.
  EXPECT_EQ(dst.RootNode()->TotalCount, 4u);
}

TEST(LazyTrees_qn_Clipboard, CopiesGetTheirReasonAndRefusedCopiesLeaveNoTrace) {
  TOle ole;
  TClipTree a, b;
  a.Fill({1, 2});
  b.Fill({5});
  a.AddToSelection(a.Nth(0));
  a.CopyToClipBoard();
  EXPECT_TRUE(a.TreeStates().Contains(tsCopyPending));
  // Same tree: a copy.
  a.SetFocusedNode(a.Nth(1));
  a.Reasons.clear();
  // Paste mode is left at its default here. The copy lands as the only child of the focused node
  // 2, not as its sibling.
  EXPECT_TRUE(a.PasteFromClipboard());
  EXPECT_EQ(a.TopIds(), (std::vector<Cardinal>{1, 2}));
  ASSERT_EQ(a.Nth(1)->ChildCount, 1u);
  EXPECT_EQ(a.Id(a.Nth(1)->FirstChild), 1u);
  ASSERT_FALSE(a.Reasons.empty());
  EXPECT_EQ(a.Reasons.front(), crNodeCopied);
  EXPECT_TRUE(a.TreeStates().Contains(tsCopyPending)) << "a copy may be pasted again";
  // Another tree: an addition.
  b.Reasons.clear();
  // Nothing is focused in b, so the copy arrives at top level after node 5.
  EXPECT_TRUE(b.PasteFromClipboard());
  EXPECT_EQ(b.TopIds(), (std::vector<Cardinal>{5, 1}));
  ASSERT_FALSE(b.Reasons.empty());
  EXPECT_EQ(b.Reasons.front(), crNodeAdded);
  EXPECT_EQ(a.TopIds(), (std::vector<Cardinal>{1, 2})) << "a copy leaves the source";
  // Refused: nothing stays, counts intact.
  b.RefuseCopies = true;
  const Cardinal total = b.RootNode()->TotalCount, visible = b.VisibleCount();
  // The paste still reports success, but every copy is refused. The counts show that no half-built
  // node stays counted.
  EXPECT_TRUE(b.PasteFromClipboard());
  EXPECT_EQ(b.TopIds(), (std::vector<Cardinal>{5, 1}));
  EXPECT_EQ(b.RootNode()->TotalCount, total);
  EXPECT_EQ(b.VisibleCount(), visible);
}

TEST(LazyTrees_qn_Clipboard, PasteModesAndMovesOntoOwnDescendants) {
  TOle ole;
  TClipTree t;
  t.Fill({1, 2});
  PLazyNode child = t.AddChild(t.Nth(0));
  t.InitNode(child);
  t.SetId(child, 3);
  t.AddToSelection(t.Nth(1));
  t.CopyToClipBoard();
  // Before with nothing focused: the first top-level child.
  t.SetDefaultPasteMode(amInsertBefore);
  ASSERT_EQ(t.FocusedNode(), nullptr);
  // With no focus, amInsertBefore targets the first top-level node, so the copy of 2 lands in
  // front: {2, 1, 2}.
  EXPECT_TRUE(t.PasteFromClipboard());
  EXPECT_EQ(t.TopIds(), (std::vector<Cardinal>{2, 1, 2}));
  // A cut node pasted into its own subtree stays where it is.
  t.ClearSelection();
  // After that paste node 1 is at position 1, with its child 3 under it.
  PLazyNode one = t.Nth(1);
  t.AddToSelection(one);
  t.CutToClipBoard();
  t.SetFocusedNode(one->FirstChild);
  t.SetDefaultPasteMode(amAddChildLast);
  // The target is node 3, inside the cut node 1. The move is skipped, yet the paste still reports
  // success.
  EXPECT_TRUE(t.PasteFromClipboard());
  EXPECT_EQ(t.TopIds(), (std::vector<Cardinal>{2, 1, 2}));
  EXPECT_EQ(t.Nth(1)->FirstChild->ChildCount, 0u);
  EXPECT_EQ(t.CutCopyCount(), 0u) << "a same-tree paste clears every mark";
  EXPECT_FALSE(t.TreeStates().Contains(tsCutPending));
}

TEST(LazyTrees_qn_Clipboard, APasteOrDropWhoseReadingFailsLeavesNoPartOfIt) {
  // The receiving tree's reader raises at node 2 of the set {1, 2 > 21} or
  // at its child. A copy leaves the target as it was; a cut goes node by
  // node, so node 1 arrives and node 2 stays whole where it was. No node is
  // in both trees, none is lost.
  struct TCase {
    bool Cut, Drop;
    Cardinal FailAt;
  };
  // Each case is {Cut, Drop, FailAt}: copy or cut, paste or drop, and the id whose loading raises.
  // Id 2 fails on a top-level node, id 21 on node 2's child.
  const TCase cases[] = {{false, false, 2}, {false, false, 21}, {false, true, 21}, {true, false, 21}, {true, true, 2}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(i);
    TOle ole;
    TClipTree src, dst;
    src.Fill({1, 2, 3});
    PLazyNode child = src.AddChild(src.Nth(1));
    src.InitNode(child);
    src.SetId(child, 21);
    dst.Fill({9});
    src.AddToSelection(src.Nth(0));
    src.AddToSelection(src.Nth(1));
    if (c.Cut) src.CutToClipBoard();
    else src.CopyToClipBoard();
    // Reads a 4-byte id for each node and sets it before raising, so the failing node already
    // exists when the exception escapes.
    dst.OnLoadNode = [&dst, &c](TBaseLazyTree_qn*, PLazyNode Node, TStream* Stream) {
      Cardinal id = 0;
      Stream->Read(&id, 4);
      dst.SetId(Node, id);
      if (id == c.FailAt) throw Exception(u"cannot take this one");
    };
    // The sum of live node blocks over both trees must match afterwards. A failed insert frees
    // what it built, and a move duplicates nothing.
    const Cardinal blocks = src.LiveNodeBlocks() + dst.LiveNodeBlocks();
    dst.SetDefaultPasteMode(amAddChildLast);
    if (c.Drop) {
      IDataObject* raw = nullptr;
      ASSERT_EQ(OleGetClipboard(&raw), S_OK);
      TIntf<IDataObject> data;
      data.Attach(raw);
      Integer effect = c.Cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
      // A drop swallows the error. It returns false and sets the effect to none, while a paste
      // lets the exception through.
      EXPECT_FALSE(dst.ProcessDrop(data.get(), nullptr, effect, amAddChildLast));
      EXPECT_EQ(effect, DROPEFFECT_NONE);
    } else {
      EXPECT_THROW(dst.PasteFromClipboard(), Exception);
    }
    EXPECT_EQ(dst.TopIds(), c.Cut ? (std::vector<Cardinal>{9, 1}) : (std::vector<Cardinal>{9}));
    EXPECT_EQ(src.TopIds(), c.Cut ? (std::vector<Cardinal>{2, 3}) : (std::vector<Cardinal>{1, 2, 3}));
    EXPECT_EQ(src.LiveNodeBlocks() + dst.LiveNodeBlocks(), blocks);
    // Besides structure, the selection count of each tree must equal the nodes flagged vsSelected,
    // so an aborted insert leaves no selection out of step.
    for (TClipTree* t : {&src, &dst}) {
      treetest::ExpectConsistent(t, "after the failed paste");
      Integer flagged = 0;
      for (PLazyNode n : treetest::AllNodes(t)) flagged += n->States.Contains(vsSelected) ? 1 : 0;
      EXPECT_EQ(t->SelectedCount(), flagged);
    }
  }
}

TEST(LazyTrees_qn_Clipboard, FlushedDataOutlivesItsTreeAndAFreedTreeServesNothing) {
  TOle ole;
  TClipTree dst;
  {
    TClipTree src;
    src.Fill({4});
    src.AddToSelection(src.Nth(0));
    src.CutToClipBoard();
    // Flushing renders the data for good and drops the cut marks. What later arrives from it is a
    // copy, not a move.
    src.FlushClipboard();
    EXPECT_FALSE(src.TreeStates().Contains(tsCutPending));
    EXPECT_EQ(src.CutCopyCount(), 0u);
  }
  EXPECT_TRUE(dst.PasteFromClipboard());
  EXPECT_EQ(dst.TopIds(), (std::vector<Cardinal>{4}));
  EXPECT_EQ(dst.CopyingAsked, 1) << "flushed data is a copy";
  {
    TClipTree src;
    src.Fill({6});
    src.AddToSelection(src.Nth(0));
    // Copied without a flush, then destroyed. The tree's data object leaves the clipboard with it.
    src.CopyToClipBoard();
  }
  // The tree took its object along: nothing to paste.
  EXPECT_FALSE(dst.PasteFromClipboard());
  EXPECT_EQ(dst.TopIds(), (std::vector<Cardinal>{4}));
  // A tree detached from an object somebody still holds answers nothing.
  TIntf<IDataObject> held;
  {
    TClipTree src;
    src.Fill({8});
    src.AddToSelection(src.Nth(0));
    src.CopyToClipBoard();
    IDataObject* raw = nullptr;
    ASSERT_EQ(OleGetClipboard(&raw), S_OK);
    // An extra reference holds the object past the tree's lifetime. The drop must still find
    // nothing to insert.
    held.Attach(raw);
  }
  Integer effect = DROPEFFECT_COPY;
  EXPECT_FALSE(dst.ProcessDrop(held.get(), nullptr, effect, amAddChildLast));
  EXPECT_EQ(dst.TopIds(), (std::vector<Cardinal>{4}));
}

TEST(LazyTrees_qn_Clipboard, WithoutAClipboardPasteRaises2007) {
  TClipTree t;
  t.Fill({1});
  // OLE down for this thread for a moment (the trees' set-up started it).
  int started = 0;
  auto clipboardUp = [] {
    IDataObject* raw = nullptr;
    HRESULT hr = OleGetClipboard(&raw);
    if (raw) raw->_Release();
    return hr == S_OK;
  };
  // OLE may have been started several times on this thread. It is shut down once per pass until
  // the clipboard fails, with 16 passes at most, and each shutdown is counted so it can be undone.
  while (clipboardUp() && started < 16) {
    OleUninitialize();
    ++started;
  }
  ASSERT_FALSE(clipboardUp());
  bool raised = false;
  try {
    t.PasteFromClipboard();
  } catch (const ELazyTreeError& e) {
    raised = true;
    EXPECT_EQ(e.Message(), String(u"Clipboard operation failed."));
    EXPECT_EQ(e.HelpContext, 2007);
  }
  // Starts OLE again as often as it was stopped, so later tests find the thread as before.
  for (int i = 0; i < started; ++i) OleInitialize(nullptr);
  EXPECT_TRUE(raised);
  EXPECT_EQ(t.TopIds(), (std::vector<Cardinal>{1}));
}

// Blocks whose count lies, streams that break off or hold rubbish: either a
// clear error or False, the tree exactly as before.
TEST(LazyTrees_qn_Clipboard, HostilePayloadsLeaveTheTreeUnchanged) {
  TClipTree donor, t;
  donor.Fill({1, 2});
  t.Fill({9});
  std::vector<Byte> good = NodeChunks(donor, donor.Nth(0));
  std::vector<Byte> two = good;
  std::vector<Byte> second = NodeChunks(donor, donor.Nth(1));
  two.insert(two.end(), second.begin(), second.end());
  // n is the true chunk size of two nodes, the count an honest HGLOBAL header carries.
  const int32_t n = int32_t(two.size());
  struct TCase {
    std::vector<Byte> Bytes;
    DWORD Tymed;
    bool Accepted;
  };
  // Accepted only with an honest count, or a whole stream. Refused are a count one too high,
  // negative or huge, a buffer shorter than the count field, chunks cut by 3 bytes with a matching
  // count, a stream broken off after 10 bytes, and 64 bytes of filler. The stream medium carries
  // the chunks without a count.
  std::vector<TCase> cases = {
      {WithCount(two, n), TYMED_HGLOBAL, true},
      {WithCount(two, n + 1), TYMED_HGLOBAL, false},
      {WithCount(two, -1), TYMED_HGLOBAL, false},
      {WithCount(two, 0x7FFFFFFF), TYMED_HGLOBAL, false},
      {{1, 2}, TYMED_HGLOBAL, false},
      {WithCount(std::vector<Byte>(two.begin(), two.end() - 3), n - 3), TYMED_HGLOBAL, false},
      {two, TYMED_ISTREAM, true},
      {std::vector<Byte>(two.begin(), two.begin() + 10), TYMED_ISTREAM, false},
      {std::vector<Byte>(64, 0xEE), TYMED_ISTREAM, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<Cardinal> before = t.TopIds();
    const Cardinal total = t.RootNode()->TotalCount, visible = t.VisibleCount();
    TIntf<IDataObject> payload(new TPayload(cases[i].Bytes, cases[i].Tymed));
    bool added = false;
    try {
      // A refusal may come as an exception or as false. Both count as not added.
      added = t.ProcessOLEData(nullptr, payload.get(), nullptr, amAddChildLast, false);
    } catch (const Exception&) {
      added = false;
    }
    if (cases[i].Accepted) {
      EXPECT_TRUE(added);
      EXPECT_EQ(t.RootNode()->TotalCount, total + 2);
      // Back to the start for the next case.
      t.DeleteNode(t.Nth(2));
      t.DeleteNode(t.Nth(1));
    } else {
      EXPECT_FALSE(added);
    }
    EXPECT_EQ(t.TopIds(), before);
    EXPECT_EQ(t.RootNode()->TotalCount, total);
    EXPECT_EQ(t.VisibleCount(), visible);
    // A drop swallows what a paste would report.
    Integer effect = DROPEFFECT_COPY;
    // Drop gives the same verdict without raising.
    bool dropped = t.ProcessDrop(payload.get(), nullptr, effect, amAddChildLast);
    EXPECT_EQ(dropped, cases[i].Accepted);
    if (!cases[i].Accepted) EXPECT_EQ(t.TopIds(), before);
    else t.DeleteNode(t.Nth(2)), t.DeleteNode(t.Nth(1));
  }
}

TEST(LazyTrees_qn_Clipboard, WindowMessagesReachTheClipboard) {
  TOle ole;
  TClipTree a;
  a.Fill({1, 2});
  a.AddToSelection(a.Nth(0));
  // Perform routes WM_COPY, WM_PASTE and WM_CUT to the tree's own clipboard methods.
  a.Perform(WM_COPY, 0, 0);
  EXPECT_TRUE(a.TreeStates().Contains(tsCopyPending));
  a.SetFocusedNode(nullptr);
  a.Perform(WM_PASTE, 0, 0);
  // Nothing is focused, so the pasted copy is appended last.
  EXPECT_EQ(a.TopIds(), (std::vector<Cardinal>{1, 2, 1}));
  a.Perform(WM_CUT, 0, 0);
  EXPECT_TRUE(a.TreeStates().Contains(tsCutPending));
  // A cut replaces the pending copy; both states are never on at once.
  EXPECT_FALSE(a.TreeStates().Contains(tsCopyPending));
  // Clearing the tree takes its object off the clipboard.
  a.Clear();
  IDataObject* raw = nullptr;
  ASSERT_EQ(OleGetClipboard(&raw), S_OK);
  TIntf<IDataObject> now;
  now.Attach(raw);
  // The object still on the clipboard no longer leads back to this tree, so it yields no tree and
  // no paste.
  EXPECT_EQ(a.GetTreeFromDataObject(now.get()), nullptr);
  EXPECT_FALSE(a.PasteFromClipboard());
}

}  // namespace t_lazy_trees_qn_clipboard_test
