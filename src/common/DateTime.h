#pragma once
// A local date and time, the way the system keeps dates: as civil time without a zone.
// Texts use the general date format "m/d/yyyy h:mm:ss AM/PM" (no leading zeros on month,
// day and hour), written and read back by the same rule.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornex {

class DateTime {
 public:
  constexpr DateTime() = default;
  static constexpr DateTime fromMs(std::int64_t ms) {
    DateTime d;
    d.ms_ = ms;
    return d;
  }
  // Out-of-range fields are normalised (month 13 is January of the next year).
  static DateTime fromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millis = 0);
  // Reads "m/d/yyyy", "m/d/yyyy h:mm[:ss] [AM|PM]" or 24-hour "m/d/yyyy H:mm[:ss]"; nullopt otherwise.
  static std::optional<DateTime> parse(std::string_view text);

  constexpr std::int64_t ms() const { return ms_; }
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;

  std::string toGeneralText() const;  // "12/13/2026 3:04:05 PM"
  std::string toClockText() const;    // "15:04:05.123", for transcripts

  constexpr DateTime addMs(std::int64_t d) const { return fromMs(ms_ + d); }
  constexpr DateTime addSeconds(std::int64_t s) const { return addMs(s * 1000); }
  constexpr DateTime addMinutes(std::int64_t m) const { return addMs(m * 60000); }
  constexpr DateTime addHours(std::int64_t h) const { return addMs(h * 3600000); }
  constexpr DateTime addDays(std::int64_t d) const { return addMs(d * 86400000); }
  // Whole seconds, so that two stamps written as text compare equal after a round trip.
  constexpr std::int64_t wholeSeconds() const { return ms_ >= 0 ? ms_ / 1000 : -((-ms_ + 999) / 1000); }

  friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;

 private:
  std::int64_t ms_ = 0;
};

// The number of minute boundaries passed from a to b (negative when b is earlier), as a date
// difference in minutes counts them: 9:00:59 to 9:01:00 is 1, 9:00:00 to 9:00:59 is 0.
constexpr std::int64_t minutesBetween(DateTime a, DateTime b) {
  auto floorDiv = [](std::int64_t v, std::int64_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); };
  return floorDiv(b.ms(), 60000) - floorDiv(a.ms(), 60000);
}

}  // namespace vornex
