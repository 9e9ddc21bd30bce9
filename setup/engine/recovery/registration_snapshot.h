#pragma once
// The registration of an installation as it is at one moment: the values of
// the uninstall key and of the product key, so that a failed or interrupted
// install can write them back, and a finished one can write them again.

#include "setup/engine/recovery/run_record.h"

// The registry keys of the registration.
extern const wchar_t kUninstallKey[];  // HKLM ...\Uninstall\ZanticGC
extern const wchar_t kProductKey[];    // HKCU SOFTWARE\Orvell\ZanticGC

class RegistrationSnapshot {
 public:
  // Reads both keys as they are now.
  void Take();
  const RecordedRegistration& Recorded() const { return recorded_; }

 private:
  RecordedRegistration recorded_;
};

// Makes both keys hold exactly the recorded values: a key that did not
// exist is deleted, values added since are deleted, the recorded ones are
// written. The keys are then flushed, so that the registry keeps them even
// when the system goes down a moment later.
void ApplyRegistration(const RecordedRegistration& registration);
// Flushes both keys and the uninstall list that holds the entry: what was
// written or deleted in them is on disk when this returns.
void FlushRegistration();
