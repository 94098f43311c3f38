// uQnPalette: the package's components as one list. The design host's
// Register puts them on the palette from it, and the run time makes every
// one of them (and the other classes a form file may name) known to
// GetClass and the form reader from the same list, so a program reads the
// form files of any component without registering classes itself.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <cstddef>
#include <vector>

#include "platform/classes/Component.h"

namespace qn {

using namespace vcl;

// One RegisterComponents call of Register: a heading that says what the
// group holds, and its classes in palette order.
struct TQnPaletteGroup {
  const Char* Name;
  std::vector<TComponentClass> Classes;
};

// The 72 components, in the order the palette shows them, grouped as
// Register hands them to the host.
const std::vector<TQnPaletteGroup>& QnPaletteGroups();
// Register installs its editors after this many groups, the rest after them.
inline constexpr size_t kQnPaletteGroupsBeforeEditors = 9;

// Classes that are not on the palette but that form files name: the page
// control's sheet, the edit tips, the plain trees, the raster controls and
// the XML components.
const std::vector<TComponentClass>& QnFormFileClasses();

// The run-time unit that registers both lists with the class registry.
void RegisterPaletteUnits();

}  // namespace qn

#include "platform/rtl/MacroShieldEnd.h"
