// Every test program runs the package's unit initialisations around its tests.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>

#include "package/Quarn.h"
#include "platform/rtl/SysUtils.h"
#include "platform/user/User.h"
#include "tests/common/TestSupport.h"

namespace {
class QuarnEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // What a program keeps beside its executable (a skin's Config.xml) goes
    // to a folder of this process's own: the suites of one program run side
    // by side, and none may start from the files another one wrote.
    namespace fs = std::filesystem;
    const fs::path real(vcl::ToUtf8(vcl::GetModuleFileName()));
    FFolder = qntest::MakeTempDir("program");
    const fs::path program = fs::path(FFolder) / real.filename();
    fs::create_symlink(real, program);
    vcl::SetModuleFileNameOverride(vcl::FromUtf8(program.string()));
    qn::Initialize();
    // A modal loop that runs out of input fails the test instead of waiting
    // for input that will never come.
    vcl::SetModalIdleHook([] {
      ADD_FAILURE() << "a modal loop ran out of input";
      return false;
    });
  }
  void TearDown() override {
    qn::Finalize();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }

 private:
  std::string FFolder;
};
}  // namespace

int main(int argc, char** argv) {
  // Tests are headless whatever display the machine has; the display tests
  // open theirs on purpose.
  setenv("QN_DISPLAY", "headless", 1);
  // The locale of the environment, as most programs take it: run under
  // another one (LANG=tr_TR.UTF-8), the suite shows where the library would
  // follow the C library's locale where the platform does not.
  std::setlocale(LC_ALL, "");
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new QuarnEnvironment);
  return RUN_ALL_TESTS();
}
