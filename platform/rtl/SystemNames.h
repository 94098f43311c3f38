// Names the system gives (file and folder names, the program's path and
// arguments, the environment) in the host's UTF-16 strings.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <string>

#include "platform/rtl/Types.h"

namespace vcl {

// Such names are bytes, mostly UTF-8 but not always: a folder from an older
// system or an archive may be named in Latin-1, and must still be reached,
// so no byte may be lost. FromSystemName keeps each byte that is not part
// of valid UTF-8 as a code point of its own, the lone surrogate U+DC80 +
// the byte (no valid text holds one); ToSystemName writes that code point
// back as the byte, so the bytes round-trip exactly. A lone surrogate
// outside U+DC80..U+DCFF stands for no byte and no file name can hold it:
// ToSystemName then answers false and leaves Out empty. Text (a file's
// contents, XML, form files, the clipboard) goes through FromUtf8 and
// ToUtf8, which turn what is not UTF-8 into U+FFFD.
String FromSystemName(const std::string& s);
bool ToSystemName(const String& s, std::string& out);

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
