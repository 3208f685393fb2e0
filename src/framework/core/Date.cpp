/*
 * Formats the stored local moment, taken from SystemServices at construction or given, as
 * SQL-style text with zero-padded fields.
 */
#include "framework/core/Date.h"

#include <cstdio>

namespace fw {

Date::Date() : mMoment(SystemServices::Current().Now()) {}

Date::Date(const LocalDateTime& moment) : mMoment(moment) {}

std::string Date::SQLDateTime() const {
  // Large enough for all six fields at their widest Int32 text, so nothing is cut.
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", mMoment.Year, mMoment.Month,
                mMoment.Day, mMoment.Hour, mMoment.Minute, mMoment.Second);
  return text;
}

std::string Date::SQLDate() const {
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", mMoment.Year, mMoment.Month, mMoment.Day);
  return text;
}

}  // namespace fw
