#pragma once

#include <cstdint>
#include <string>

#include "framework/core/SystemServices.h"

namespace fw {

// A date and time of the local calendar.
class Date {
public:
  // Now, as the installed SystemServices tell it.
  Date();
  explicit Date(const LocalDateTime& moment);

  int32_t Year() const { return mMoment.Year; }
  int32_t Month() const { return mMoment.Month; }
  int32_t Day() const { return mMoment.Day; }
  int32_t Hour() const { return mMoment.Hour; }
  int32_t Minute() const { return mMoment.Minute; }
  int32_t Second() const { return mMoment.Second; }

  // "YYYY-MM-DD HH:MM:SS"
  std::string SQLDateTime() const;
  // "YYYY-MM-DD"
  std::string SQLDate() const;

private:
  LocalDateTime mMoment;
};

}  // namespace fw
