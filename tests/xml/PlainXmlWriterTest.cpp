/*
 * Tests how the plain XML library writes documents: layouts, end-of-line and indent settings,
 * closing styles, CDATA splitting, comments and instructions it cannot write, very deep trees, and
 * white space kept between attributes. Sample builds one fixed tree through the API, and Failures
 * installs a debug handler for the length of one call and gathers the messages of failure style. A
 * table of trees built in code then checks that each save either reports the expected failure or
 * is read the same by libxml2, through ReadByPeer, and by this library.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <vector>

#include "xml/PlainXml_qn.h"

namespace t_plain_xml_writer_test {

using namespace qn;

namespace {

// One small document built through the API.
std::unique_ptr<TPlainXml> Sample() {
  // A root named root with an attribute, an element whose text needs escaping, an empty element,
  // and a list of two elements of one name.
  auto d = std::make_unique<TPlainXml>("root", nullptr);
  TXmlNode* r = d->Root();
  r->AttributeAdd("a", "1");
  TXmlNode* item = r->NodeNew("item");
  item->SetValue("x < y");
  item->AttributeAdd("k", "v");
  r->NodeNew("empty");
  TXmlNode* list = r->NodeNew("list");
  list->NodeNew("e")->SetValue("1");
  list->NodeNew("e")->SetValue("2");
  return d;
}

// Gathers the wsFail messages raised while f runs; the handler holds got by reference, so it is
// removed before returning and never outlives the vector.
std::vector<std::string> Failures(TPlainXml& d, std::function<void()> f) {
  std::vector<std::string> got;
  d.SetOnDebugOut(TsdDebugEvent([&](TObject*, TsdWarnStyle w, const UTF8String& m) {
    if (w == wsFail) got.push_back(m);
  }));
  f();
  d.SetOnDebugOut(nullptr);
  return got;
}

}  // namespace

TEST(PlainXml_qn_Writer, Layouts) {
  auto d = Sample();
  const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
  // The default format writes the same as xfCompact: no white space between elements, and CR LF
  // only after the declaration.
  EXPECT_EQ(d->WriteToString(),
            decl + "<root a=\"1\"><item k=\"v\">x &lt; y</item><empty/><list><e>1</e><e>2</e></list></root>");
  d->SetXmlFormat(xfCompact);
  EXPECT_EQ(d->WriteToString(),
            decl + "<root a=\"1\"><item k=\"v\">x &lt; y</item><empty/><list><e>1</e><e>2</e></list></root>");
  // Readable output indents one tab per depth and ends every line, the last included, with CR LF.
  d->SetXmlFormat(xfReadable);
  EXPECT_EQ(d->WriteToString(), decl +
                                    "<root a=\"1\">\r\n"
                                    "\t<item k=\"v\">x &lt; y</item>\r\n"
                                    "\t<empty/>\r\n"
                                    "\t<list>\r\n"
                                    "\t\t<e>1</e>\r\n"
                                    "\t\t<e>2</e>\r\n"
                                    "\t</list>\r\n"
                                    "</root>\r\n");
  // The line ending, the indent and the text that closes an empty tag are separate settings.
  d->SetEolStyle(esLF);
  d->SetIndentString("  ");
  d->SetDirectCloseTag(" />");
  EXPECT_EQ(d->WriteToString(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root a=\"1\">\n  <item k=\"v\">x &lt; y</item>\n"
                                "  <empty />\n  <list>\n    <e>1</e>\n    <e>2</e>\n  </list>\n</root>\n");
  d->SetEolStyle(esCR);
  // With CR endings the declaration is followed by a lone CR, so the 42 characters end in the
  // root's first letters.
  EXPECT_EQ(d->WriteToString().substr(0, 42), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r<ro");
  // Full closing: empty elements get their end tag at once.
  d->SetXmlFormat(xfPreserve);
  d->SetNodeClosingStyle(ncFull);
  EXPECT_NE(d->WriteToString().find("<empty></empty>"), std::string::npos);
  // With ncDefault each element's own style counts.
  d->SetNodeClosingStyle(ncDefault);
  // The element's own ncClose counts because the document style is ncDefault, and it writes with
  // the " />" set above.
  static_cast<TsdElement*>(d->Root()->NodeByName("empty"))->SetNodeClosingStyle(ncClose);
  EXPECT_NE(d->WriteToString().find("<empty />"), std::string::npos);
}

TEST(PlainXml_qn_Writer, SpecialTextAndDeepTrees) {
  TPlainXml d("r", nullptr);
  auto* cd = new TsdCData(&d);
  cd->SetValue("a]]>b");
  d.Root()->NodeAdd(cd);
  // A section holding ]]> is split into two sections, so the end marker never appears inside one.
  EXPECT_NE(d.WriteToString().find("<![CDATA[a]]]]><![CDATA[>b]]>"), std::string::npos);
  // The split sections read back as the text they carry.
  TPlainXml back(nullptr);
  back.ReadFromString(d.WriteToString());
  std::string joined;
  // Reading gives one node per section, so the values of all root children are joined.
  for (Integer i = 0; i < back.Root()->GetNodeCount(); ++i) joined += back.Root()->GetNodes(i)->GetValue();
  EXPECT_EQ(joined, "a]]>b");

  auto* c = new TsdComment(&d);
  // Texts a comment or an instruction cannot carry are set raw, and every save must report them.
  c->SetCoreValue("bad -- comment");
  d.Root()->NodeAdd(c);
  auto* pi = new TsdInstruction(&d);
  pi->SetCoreValue("x ?> y");
  d.Root()->NodeAdd(pi);
  // Every save reports them, the later ones from what the first learnt.
  for (int save = 0; save < 2; ++save)
    EXPECT_EQ(Failures(d, [&] { d.WriteToString(); }),
              (std::vector<std::string>{"comment contains \"--\"", "instruction contains \"?>\""}));

  // A tree deeper than any parse allows still saves.
  TPlainXml deep(nullptr);
  TXmlNode* n = deep.Root();
  n->SetName("a");
  // 200000 levels of nested a elements, built by a loop and not by recursion.
  for (int i = 0; i < 200000; ++i) n = n->NodeNew("a");
  std::string text = deep.WriteToLocalString();
  EXPECT_EQ(text.size(), 200000u * 7 + 4);  // "<a>" and "</a>" per level, "<a/>" at the bottom
}

TEST(PlainXml_qn_Writer, WhiteSpaceBetweenAttributesSurvives) {
  const std::string text = "<r a=\"1\"\r\n    b=\"2\"  c='3'/>";
  TPlainXml d(nullptr);
  d.ReadFromString(text);
  // Read with the default format, the same text comes back, CR LF, runs of spaces and quote kinds
  // included.
  EXPECT_EQ(d.WriteToString(), text);
  // A single space is not stored.
  d.ReadFromString("<r a=\"1\" b=\"2\"/>");
  // With a single space between them the root's nodes are just the two attributes, with no blank
  // node.
  EXPECT_EQ(d.Root()->GetNodeCount(), 2);
  // Without preserving, the blanks go.
  d.SetXmlFormat(xfCompact);
  d.ReadFromString(text);
  // Compact reading drops the blanks; the writer then puts one space between attributes and keeps
  // each value's quote.
  EXPECT_EQ(d.WriteToString(), "<r a=\"1\" b=\"2\" c='3'/>");
}

namespace {

// Whether another processor takes the bytes, and the root's first attribute
// value and text as it reads them.
struct TPeer {
  // Set only when libxml2 built a document from the bytes.
  bool Ok = false;
  std::string Attr, Text;
};

// Parses with network access off and errors and warnings silenced, so only the returned document
// tells whether the bytes are well formed; Attr and Text stay empty where there is nothing to
// read.
TPeer ReadByPeer(const std::string& bytes) {
  TPeer r;
  xmlDocPtr d = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "saved.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!d) return r;
  r.Ok = true;
  xmlNodePtr root = xmlDocGetRootElement(d);
  if (root && root->properties) {
    // The root's first attribute value, with entity references replaced because the last argument
    // is 1.
    xmlChar* v = xmlNodeListGetString(d, root->properties->children, 1);
    r.Attr = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
  }
  // xmlNodeGetContent joins all the text below the root.
  xmlChar* t = root ? xmlNodeGetContent(root) : nullptr;
  r.Text = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  xmlFreeDoc(d);
  return r;
}

}  // namespace

TEST(PlainXml_qn_Writer, ProgramBuiltTreesSaveAsXmlOrReport) {
  // Each row builds on <r/>: a save either writes what another processor
  // takes and this library reads back the same (Written, the attribute and
  // text values it reads), or it reports the node it cannot write (Report).
  struct TRow {
    const char* Label;
    std::function<void(TPlainXml&, TXmlNode*)> Build;
    std::string Written, Report, Attr, Text;
  };
  // core sets the stored text of an existing character node; child creates a node of type t, sets
  // its stored text and appends it to r.
  auto core = [](TXmlNode* n, const char* v) { static_cast<TsdCharData*>(n)->SetCoreValue(v); };
  auto child = [](TPlainXml& d, TXmlNode* r, TsdElementType t, const char* v) {
    TXmlNode* n = d.NodeNewTextType("", "", t);
    static_cast<TsdCharData*>(n)->SetCoreValue(v);
    r->NodeAdd(n);
  };
  const std::vector<TRow> rows = {
      {"attribute line breaks", [](TPlainXml&, TXmlNode* r) { r->AttributeAdd("a", "line\r\nbreak\rcr"); },
       "a=\"line&#13;&#10;break&#13;cr\"", "", "line\r\nbreak\rcr", ""},
      {"attribute tab", [](TPlainXml&, TXmlNode* r) { r->AttributeAdd("a", "x\ty"); }, "a=\"x&#9;y\"", "", "x\ty", ""},
      {"attribute added as a node",
       [](TPlainXml& d, TXmlNode* r) { r->NodeAdd(d.AttrText("a", "x")); r->SetValue("t"); },
       "<r a=\"x\">t</r>", "", "x", "t"},
      {"quote in a stored value",
       [](TPlainXml&, TXmlNode* r) {
         // The value is set after creation and written in apostrophes, so the apostrophe must be
         // escaped while the double quotes may stay.
         auto* a = r->AttributeAdd("a", "");
         a->CoreValue()->SetCoreValue("it's \"x\" <");
         a->CoreValue()->SetQuoteStyle(qsApos);
       },
       "a='it&apos;s \"x\" &lt;'", "", "it's \"x\" <", ""},
      {"markup in stored text", [&](TPlainXml&, TXmlNode* r) { r->SetValue("x"); core(r->GetNodes(0), "a]]>b <c & d"); },
       ">a]]&gt;b &lt;c &amp; d<", "", "", "a]]>b <c & d"},
      {"references in stored text", [&](TPlainXml&, TXmlNode* r) { r->SetValue("x"); core(r->GetNodes(0), "&#X41;&foo;&#1;&lt;"); },
       ">&#x41;&amp;foo;&amp;#1;&lt;<", "", "", "A&foo;&#1;<"},
      {"carriage return in stored text", [&](TPlainXml&, TXmlNode* r) { r->SetValue("x"); core(r->GetNodes(0), "a\rb"); },
       ">a&#13;b<", "", "", "a\rb"},
      {"name starting with a digit (read)", [](TPlainXml& d, TXmlNode*) { d.ReadFromString("<1abc/>"); }, "", "invalid name \"1abc\"", "", ""},
      {"duplicate attribute", [](TPlainXml&, TXmlNode* r) { r->AttributeAdd("a", "1"); r->AttributeAdd("a", "2"); },
       "", "duplicate attribute \"a\"", "", ""},
      {"duplicate among many attributes",
       [](TPlainXml&, TXmlNode* r) {
         // Twenty distinct names come first, so the duplicate must be found well past the first
         // few attributes.
         for (int i = 0; i < 20; ++i) r->AttributeAdd("a" + std::to_string(i), "v");
         r->AttributeAdd("a3", "again");
       },
       "", "duplicate attribute \"a3\"", "", ""},
      {"lone surrogate in a comment", [&](TPlainXml& d, TXmlNode* r) { child(d, r, xeComment, "x\xED\xA0\x80"); },
       "", "character XML cannot carry", "", ""},
      {"control character in text", [](TPlainXml&, TXmlNode* r) { r->SetValue("a\x01"); }, "", "character XML cannot carry", "", ""},
      {"instruction without target", [&](TPlainXml& d, TXmlNode* r) { child(d, r, xeInstruction, "--"); },
       "", "invalid instruction target \"--\"", "", ""},
      {"empty instruction", [&](TPlainXml& d, TXmlNode* r) { child(d, r, xeInstruction, ""); },
       "", "instruction without a target", "", ""},
      {"reserved instruction target", [&](TPlainXml& d, TXmlNode* r) { child(d, r, xeInstruction, "XML x"); },
       "", "instruction target \"XML\" is reserved", "", ""},
      {"carriage return in a section", [&](TPlainXml& d, TXmlNode* r) { child(d, r, xeCData, "a\rb"); },
       "", "carriage return that reads back as a line feed", "", ""},
      {"text inside the document type",
       [](TPlainXml& d, TXmlNode*) {
         // The document type has an internal subset with a parameter-entity reference; character
         // data then added inside it must be reported on save.
         d.ReadFromString("<!DOCTYPE r [<!ELEMENT r ANY> %p;]><r/>");
         d.DocType()->NodeAdd(d.NodeNewTextType("", "words", xeCharData));
       },
       "", "text inside the document type", "", ""},
      {"second root element", [](TPlainXml& d, TXmlNode*) { d.RootNodeList()->Add(d.NodeNew("s")); },
       "", "second root element", "", ""},
      {"declaration naming another encoding", [](TPlainXml& d, TXmlNode*) { d.Declaration()->SetEncoding("latin-9"); },
       "", "declared encoding \"latin-9\" is not the one written (code page 65001)", "", ""},
  };
  // Every row starts from a fresh document with root r, and building must raise no failure, so any
  // report comes from the save alone.
  for (const TRow& row : rows) {
    TPlainXml d("r", nullptr);
    std::vector<std::string> failures = Failures(d, [&] { row.Build(d, d.Root()); });
    ASSERT_TRUE(failures.empty()) << row.Label;
    std::string bytes;
    failures = Failures(d, [&] { bytes = d.WriteToString(); });
    // Rows with a Report only need that message among the failures; the written bytes are not
    // checked.
    if (!row.Report.empty()) {
      EXPECT_NE(std::find(failures.begin(), failures.end(), row.Report), failures.end())
          << row.Label << "\n" << bytes << "\n" << (failures.empty() ? "" : failures[0]);
      continue;
    }
    EXPECT_TRUE(failures.empty()) << row.Label << ": " << (failures.empty() ? "" : failures[0]);
    EXPECT_NE(bytes.find(row.Written), std::string::npos) << row.Label << "\n" << bytes;
    // The bytes must be taken by libxml2, and both it and a fresh document of this library must
    // read the same attribute and text.
    TPeer peer = ReadByPeer(bytes);
    EXPECT_TRUE(peer.Ok) << row.Label << "\n" << bytes;
    EXPECT_EQ(peer.Attr, row.Attr) << row.Label;
    TPlainXml back(nullptr);
    back.SetEolStyle(esLF);
    back.ReadFromString(bytes);
    ASSERT_TRUE(back.Root()) << row.Label;
    // The first attribute's value, empty where the row adds none, matching ReadByPeer's empty
    // default.
    EXPECT_EQ(back.Root()->GetAttributeValue(0), row.Attr) << row.Label;
    EXPECT_EQ(back.Root()->GetValue(), row.Text) << row.Label;
    EXPECT_EQ(peer.Text, row.Text) << row.Label;
  }
  // Names are checked where a program sets them.
  TPlainXml d("r", nullptr);
  // A name with a leading digit or a space throws as soon as it is set, and so does an indent
  // string of x.
  EXPECT_THROW(d.Root()->SetName("1abc"), Exception);
  EXPECT_THROW(d.Root()->AttributeAdd("a b", "1"), Exception);
  EXPECT_THROW(d.SetIndentString("x"), Exception);
  // A name of non-ASCII letters with a colon, hyphen, digit and dot is accepted and kept as given.
  d.Root()->SetName("\xC3\xA9l\xC3\xA9ment:x-1.2");
  EXPECT_EQ(d.Root()->GetName(), "\xC3\xA9l\xC3\xA9ment:x-1.2");
}

}  // namespace t_plain_xml_writer_test
