#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "design/uQnPalette.h"
#include "package/Quarn.h"
#include "platform/classes/FormText.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Units.h"
#include "platform/vcl/Forms.h"
#include "tests/common/RunCommand.h"

namespace t_initialize_test {

namespace {
std::vector<std::string> g_log;
}

// What the design host puts on the palette, a program's form files name
// without registering anything: every class is found by name, and a form
// holding one component of each palette group reads and shows.
TEST(Package_Palette, EveryClassIsKnownToFormFilesAfterInitialize) {
  size_t count = 0;
  std::string text = "object PaletteForm: TForm\n  Left = 0\n  Top = 0\n  ClientWidth = 800\n  ClientHeight = 600\n";
  std::vector<vcl::TComponentClass> shown;
  for (const qn::TQnPaletteGroup& g : qn::QnPaletteGroups()) {
    for (vcl::TComponentClass c : g.Classes) {
      ++count;
      EXPECT_EQ(vcl::GetClass(c->ClassName()), c) << vcl::ToUtf8(c->ClassName());
    }
    vcl::TComponentClass c = g.Classes.front();
    const std::string name = vcl::ToUtf8(c->ClassName());
    text += "  object C" + std::to_string(shown.size()) + ": " + name + "\n";
    if (c->InheritsFrom(vcl::TControl::StaticClass()))
      text += "    Left = " + std::to_string(8 + shown.size() % 5 * 150) + "\n    Top = " +
              std::to_string(8 + shown.size() / 5 * 100) + "\n    Width = 140\n    Height = 90\n";
    text += "  end\n";
    shown.push_back(c);
  }
  text += "end\n";
  EXPECT_EQ(count, 72u);
  for (vcl::TComponentClass c : qn::QnFormFileClasses())
    EXPECT_EQ(vcl::GetClass(c->ClassName()), c) << vcl::ToUtf8(c->ClassName());

  vcl::TForm form(nullptr);
  vcl::TextToComponent(text, &form);
  ASSERT_EQ(size_t(form.ComponentCount()), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    vcl::TComponent* c = form.Components(vcl::Integer(i));
    EXPECT_EQ(c->ClassType(), shown[i]) << vcl::ToUtf8(shown[i]->ClassName());
    if (auto* control = dynamic_cast<vcl::TControl*>(c)) {
      EXPECT_EQ(control->Parent(), &form);
    }
  }
  form.Show();
  vcl::Application->ProcessMessages();
  EXPECT_TRUE(form.Showing());
  for (vcl::Integer i = 0; i < form.ControlCount(); ++i) {
    vcl::TControl* c = form.Controls(i);
    auto* w = dynamic_cast<vcl::TWinControl*>(c);
    EXPECT_TRUE(w ? w->Showing() : c->Visible()) << vcl::ToUtf8(c->ClassName());
  }
}

// A newcomer's lifetime mistakes, each in a process of its own: the program
// ends with the library's message or cleanly, not by a crash.
TEST(Package_Lifetime, MistakesEndWithTheMessageOrCleanly) {
  struct Case {
    const char* Mistake;
    const char* Message;  // nullptr: the program must end cleanly
  };
  const Case cases[] = {
      {"no-initialize", "Quarn is not initialized: call qn::Initialize() once before the first form"},
      {"no-initialize-app", "Quarn is not initialized: call qn::Initialize() once before the first form"},
      {"after-finalize", nullptr},
  };
  for (const Case& c : cases) {
    const std::string command = std::string(QN_LIFETIME_MISTAKES) + " " + c.Mistake + " 2>&1";
    const qntest::TCommandResult run = qntest::RunCommand(command);
    ASSERT_NE(run.Status, -1);
    const std::string& output = run.Output;
    const int status = run.Status;
    ASSERT_TRUE(WIFEXITED(status) || WIFSIGNALED(status)) << c.Mistake;
    if (c.Message) {
      EXPECT_NE(output.find(c.Message), std::string::npos) << c.Mistake << ":\n" << output;
      // The message stops the program through the uncaught exception, not
      // through a fault the library ran into.
      EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
      EXPECT_FALSE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << output;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.Mistake << ":\n" << output;
    }
  }
}

TEST(Package_Initialize, RunsUnitsAfterTheUnitsTheyUseAndFinalizesInReverse) {
  ASSERT_TRUE(vcl::UnitsInitialized());
  qn::Finalize();
  ASSERT_FALSE(vcl::UnitsInitialized());
  g_log.clear();
  // Registered out of order on purpose: C uses B, B uses A.
  vcl::RegisterUnit({"TestUnitC", {"TestUnitB"}, [] { g_log.push_back("init C"); }, [] { g_log.push_back("fin C"); }});
  vcl::RegisterUnit({"TestUnitA", {"System"}, [] { g_log.push_back("init A"); }, [] { g_log.push_back("fin A"); }});
  vcl::RegisterUnit({"TestUnitB", {"TestUnitA"}, [] { g_log.push_back("init B"); }, [] { g_log.push_back("fin B"); }});
  qn::Initialize();
  qn::Initialize();  // once per process: a second call does nothing
  EXPECT_EQ(g_log, (std::vector<std::string>{"init A", "init B", "init C"}));
  auto order = vcl::UnitInitOrder();
  auto pos = [&](const char* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
  EXPECT_LT(pos("System"), pos("TestUnitA"));
  EXPECT_LT(pos("SysUtils"), pos("Classes"));
  g_log.clear();
  qn::Finalize();
  EXPECT_EQ(g_log, (std::vector<std::string>{"fin C", "fin B", "fin A"}));
  qn::Initialize();
  EXPECT_TRUE(vcl::UnitsInitialized());
}

TEST(Package_Initialize, UnknownUsesAreReported) {
  qn::Finalize();
  vcl::RegisterUnit({"TestUnitBroken", {"NoSuchUnit"}, nullptr, nullptr});
  EXPECT_THROW(qn::Initialize(), vcl::EInvalidOperation);
  // Nothing of a failed start stays initialised. The broken unit stays
  // registered, so this is the suite's last test and the suite runs in a
  // process of its own.
  EXPECT_FALSE(vcl::UnitsInitialized());
}

}  // namespace t_initialize_test
