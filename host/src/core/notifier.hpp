// A desktop notification the page asks for: the platform shows it through the desktop's
// notification service and tells the page when it is clicked.
#pragma once

#include <string>

namespace quillon {

struct DesktopNotice {
  std::string title;
  std::string body;
  std::string id;  // a later notice with the same id replaces this one
};

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Called from a worker thread. True when the notice was handed to the desktop's service;
  // false when there is none (no session bus, another instance owns the program's name).
  virtual bool show(const DesktopNotice& notice) = 0;
};

}  // namespace quillon
