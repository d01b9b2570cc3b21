/*
 * Implements the transcript, which records each line with the current clock time. The text is
 * written to all_ and, when a sink is set, copied to the sink and flushed. line puts a date line
 * first whenever the day differs from the previous line's, and replaces registered folders with
 * their names. emit formats the line, and escape keeps each record on a single line.
 */
#include "platform/sim/Transcript.h"

#include <cstdio>

#include "common/Text.h"

namespace vornex::sim {

void Transcript::line(std::string_view source, std::string_view text) {
  DateTime at = now_ ? now_() : DateTime();
  // The time of day is subtracted from the millisecond count, so dividing by the length of a day
  // gives a whole-day number.
  int day = static_cast<int>(
      (at.ms() - at.hour() * 3600000LL - at.minute() * 60000LL - at.second() * 1000LL - at.millisecond()) / 86400000LL);
  // No date line comes before the first line, or before the first line after dateSet, because
  // lastDay_ is empty then.
  if (lastDay_ && *lastDay_ != day) {
    lastDay_ = day;
    emit(at, "clock",
         "the date is now " + std::to_string(at.month()) + "/" + std::to_string(at.day()) + "/" +
             std::to_string(at.year()));
  }
  lastDay_ = day;
  if (folders_.empty()) {
    emit(at, source, text);
    return;
  }
  std::string shown(text);
  for (const auto& [name, folder] : folders_)
    if (!folder.empty()) shown = text::replaceAll(shown, folder, name);
  emit(at, source, shown);
}

void Transcript::emit(const DateTime& at, std::string_view source, std::string_view text) {
  std::string l = at.toClockText() + " ";
  l.append(source);
  // Lines from source "|" (the menu listing) take a space instead of ": ".
  l += source == "|" ? " " : ": ";
  l += escape(text);
  l += '\n';
  all_ += l;
  if (sink_) {
    *sink_ << l;
    sink_->flush();
  }
}

std::string Transcript::escape(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (unsigned char c : s) {
    switch (c) {
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      default:
        // Other control characters become \xNN in uppercase hex; a byte of 0x80 or above is passed
        // through unchanged.
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02X", c);
          r += buf;
        } else {
          r += static_cast<char>(c);
        }
    }
  }
  return r;
}

std::string Transcript::quote(std::string_view s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  r += '"';
  return r;
}

}  // namespace vornex::sim
