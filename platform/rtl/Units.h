// Unit initialisation: each unit of the system registers an initialisation
// and a finalisation with the names of the units it uses. InitializeUnits runs
// them once per process, each unit after the units it uses (registration order
// otherwise); FinalizeUnits runs the finalisations in reverse. No unit does
// work during static initialisation.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <string>
#include <vector>

namespace vcl {

struct TUnitInfo {
  const char* Name;
  std::vector<const char*> Uses;
  void (*Initialization)() = nullptr;
  void (*Finalization)() = nullptr;
};

// Registering a unit twice keeps the first registration.
void RegisterUnit(const TUnitInfo& unit);
// Raises EInvalidOperation for a use of an unregistered unit or a cycle.
void InitializeUnits();
void FinalizeUnits();
bool UnitsInitialized();
// For the first use of something that needs the units: raises
// EInvalidOperation naming qn::Initialize while they are not initialised
// (never initialised, or finalized since).
void RequireUnitsInitialized();
// Names in the order their initialisations ran (empty before InitializeUnits).
std::vector<std::string> UnitInitOrder();

// A unit's global object (Application, Screen, Mouse): null until its unit
// is initialised and after it is finalised, as a pointer. Reached through
// it then, it raises RequireUnitsInitialized's error instead of a crash.
template <class T>
class TUnitGlobal {
 public:
  TUnitGlobal& operator=(T* Value) {
    FValue = Value;
    return *this;
  }
  operator T*() const { return FValue; }
  T* operator->() const {
    if (!FValue) [[unlikely]]
      RequireUnitsInitialized();
    return FValue;
  }
  T& operator*() const { return *operator->(); }
  // For the finalisation: the object, the global null again.
  T* Release() {
    T* v = FValue;
    FValue = nullptr;
    return v;
  }

 private:
  T* FValue = nullptr;
};

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
