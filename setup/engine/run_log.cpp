/*
 * Supplies one shared log object whose calls do nothing, so callers need no null check.
 */
#include "setup/engine/run_log.h"

namespace {

class SilentRunLog : public IRunLog {
 public:
  void Step(const std::wstring&, const std::wstring&) override {}
  void FileFailed(FileAction, const std::wstring&, unsigned long) override {}
};

}  // namespace

IRunLog& NoRunLog() {
  static SilentRunLog silent;
  return silent;
}
