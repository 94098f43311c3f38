// Must not compile: a published block in a class that declares no class
// reference of its own (tests/CMakeLists.txt expects the assertion's text).
#include "platform/classes/Component.h"
#include "platform/classes/PropInfo.h"

namespace {

class TWithReference : public vcl::TComponent {
  QN_CLASS_CREATE(TWithReference, vcl::TComponent, vcl::TComponent)
 public:
  using vcl::TComponent::TComponent;
  vcl::Integer Size() const { return FSize; }
  void SetSize(vcl::Integer Value) { FSize = Value; }
  QN_PUBLISHED(TWithReference) { QN_PROP(Size); }

 private:
  vcl::Integer FSize = 0;
};

class TNoClassReference : public TWithReference {
 public:
  using TWithReference::TWithReference;
  QN_PUBLISHED(TNoClassReference) {}
};

}  // namespace
