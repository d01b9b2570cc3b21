#pragma once
// What the system services' cleaning steps ask of the internet-trace cleaning: the cookies by the
// cookie rules, and the browser's history list. The cleaning subsystem implements it as part of
// ICleaning; callers hold a reference, so that they can be built and tested before it and without it.
namespace vornex::cleaning {

class ITraceCleaning {
 public:
  virtual ~ITraceCleaning() = default;
  // Cookies by the cookie rules (nothing while crunching is off); quiet: no progress display.
  virtual void CleanCookies(bool quiet) = 0;
  // Empties the browser's history list.
  virtual void deletehist() = 0;
};

}  // namespace vornex::cleaning
