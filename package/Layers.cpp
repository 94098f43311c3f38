/*
 * Registers the units of every layer in one call: the seven vcl platform layers first, then the
 * library's own layers, each function called once in the order written here.
 */
#include "package/Layers.h"

namespace qn {

void RegisterAllLayerUnits() {
  vcl::RegisterRtlUnits();
  vcl::RegisterClassesUnits();
  vcl::RegisterGdiUnits();
  vcl::RegisterUserUnits();
  vcl::RegisterDesktopUnits();
  vcl::RegisterVclUnits();
  vcl::RegisterOleAccUnits();
  RegisterRasterUnits();
  RegisterVectorUnits();
  RegisterGdiplusUnits();
  RegisterSkinFoundationUnits();
  RegisterSkinFormsUnits();
  RegisterSkinControlsUnits();
  RegisterSkinExtendedUnits();
  RegisterTreeviewUnits();
  RegisterXmlUnits();
  RegisterPaletteUnits();
}

}  // namespace qn
