/*
 * Keeps a date as milliseconds from the 1970 epoch of civil time and derives every field from that
 * count through std::chrono's calendar types, so each field read recomputes the date. fromCivil is
 * the one way in from fields; parse reads the general text and checks it by building the date and
 * reading the day back.
 */
#include "common/DateTime.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "common/Text.h"

namespace vornex {
namespace {
using namespace std::chrono;

constexpr std::int64_t kDayMs = 86400000;

// Rounds toward negative infinity, so times before the epoch land on the right day: floorDiv(-1,
// kDayMs) is -1, where plain division gives 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

year_month_day ymdOf(std::int64_t ms) { return year_month_day{sys_days{days{floorDiv(ms, kDayMs)}}}; }
// Always in [0, kDayMs): -1 ms gives kDayMs - 1, which is 23:59:59.999 of the day before.
std::int64_t msOfDay(std::int64_t ms) { return ms - floorDiv(ms, kDayMs) * kDayMs; }

// Reads at most six digits, so the value fits an int; false when no digit stands at i.
bool readUInt(std::string_view s, std::size_t& i, int& out) {
  std::size_t start = i;
  long v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 6) v = v * 10 + (s[i++] - '0');
  if (i == start) return false;
  out = static_cast<int>(v);
  return true;
}
}  // namespace

DateTime DateTime::fromCivil(int y, int mo, int d, int h, int mi, int s, int ml) {
  // Normalise the month first so that year_month_day sees a valid month; days may overflow freely.
  int m0 = mo - 1;
  // Month 13 gives m0 12, year y+1 and month 1; month 0 gives m0 -1, year y-1 and month 12.
  int yAdj = y + static_cast<int>(floorDiv(m0, 12));
  int mAdj = static_cast<int>(m0 - floorDiv(m0, 12) * 12) + 1;
  sys_days base = sys_days{std::chrono::year{yAdj} / std::chrono::month{static_cast<unsigned>(mAdj)} / 1};
  // The day is an offset from the first of the month, so day 32 of January lands on February 1.
  std::int64_t dayNo = base.time_since_epoch().count() + (d - 1);
  std::int64_t ms = dayNo * kDayMs + ((static_cast<std::int64_t>(h) * 60 + mi) * 60 + s) * 1000 + ml;
  return fromMs(ms);
}

int DateTime::year() const { return static_cast<int>(ymdOf(ms_).year()); }
int DateTime::month() const { return static_cast<int>(static_cast<unsigned>(ymdOf(ms_).month())); }
int DateTime::day() const { return static_cast<int>(static_cast<unsigned>(ymdOf(ms_).day())); }
int DateTime::hour() const { return static_cast<int>(msOfDay(ms_) / 3600000); }
int DateTime::minute() const { return static_cast<int>(msOfDay(ms_) / 60000 % 60); }
int DateTime::second() const { return static_cast<int>(msOfDay(ms_) / 1000 % 60); }
int DateTime::millisecond() const { return static_cast<int>(msOfDay(ms_) % 1000); }

std::string DateTime::toGeneralText() const {
  // "M/D/YYYY h:mm:ss AM", written by hand: every decision stamps its rules with it.
  int h = hour();
  // Hour 0 shows as 12 AM and hour 13 as 1 PM.
  int h12 = h % 12 == 0 ? 12 : h % 12;
  std::string out;
  out.reserve(24);
  auto number = [&out](int v, bool twoDigits) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    if (twoDigits && end - digits == 1) out += '0';
    out.append(digits, static_cast<std::size_t>(end - digits));
  };
  number(month(), false);
  out += '/';
  number(day(), false);
  out += '/';
  number(year(), false);
  out += ' ';
  number(h12, false);
  out += ':';
  number(minute(), true);
  out += ':';
  number(second(), true);
  out += h < 12 ? " AM" : " PM";
  return out;
}

std::string DateTime::toClockText() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", hour(), minute(), second(), millisecond());
  return buf;
}

std::optional<DateTime> DateTime::parse(std::string_view raw) {
  std::string t = text::trim(raw);
  std::string_view s = t;
  std::size_t i = 0;
  int mo = 0, d = 0, y = 0;
  if (!readUInt(s, i, mo) || i >= s.size() || s[i++] != '/') return std::nullopt;
  if (!readUInt(s, i, d) || i >= s.size() || s[i++] != '/') return std::nullopt;
  std::size_t yStart = i;
  if (!readUInt(s, i, y)) return std::nullopt;
  // Only a two-digit year is widened: 29 gives 2029, 30 gives 1930, while 5 stays year 5.
  if (i - yStart == 2) y += y < 30 ? 2000 : 1900;
  if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  int h = 0, mi = 0, sec = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size()) {
    if (!readUInt(s, i, h) || i >= s.size() || s[i++] != ':') return std::nullopt;
    if (!readUInt(s, i, mi)) return std::nullopt;
    if (i < s.size() && s[i] == ':') {
      ++i;
      if (!readUInt(s, i, sec)) return std::nullopt;
    }
    while (i < s.size() && s[i] == ' ') ++i;
    std::string_view rest = s.substr(i);
    if (!rest.empty()) {
      bool pm = text::iequals(rest, "PM");
      if (!pm && !text::iequals(rest, "AM")) return std::nullopt;
      if (h < 1 || h > 12) return std::nullopt;
      // 12 AM becomes 0 and 12 PM stays 12; 1 PM becomes 13.
      h = (h % 12) + (pm ? 12 : 0);
    }
    if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
  }
  DateTime dt = fromCivil(y, mo, d, h, mi, sec);
  // fromCivil rolls a too-large day into the next month, so a changed day means the date does not
  // exist; this also rejects 31 in a 30-day month.
  if (dt.day() != d) return std::nullopt;  // 2/30 and the like
  return dt;
}

}  // namespace vornex
