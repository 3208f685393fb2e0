/*
 * Tests that fw::Date takes the current moment from whatever SystemServices is installed, and
 * formats it as SQL date and date-time text. It also tests that SystemServices::Install and Scope
 * swap the process-wide services and give back the previous ones. FixedClock overrides Now to
 * answer one moment, so the expected text does not depend on the wall clock.
 */
#include "framework/core/Date.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <typeinfo>

#include "framework/core/SystemServices.h"

namespace {

using fw::Date;
using fw::LocalDateTime;
using fw::SystemServices;

class FixedClock : public SystemServices {
public:
  explicit FixedClock(LocalDateTime moment) : mMoment(moment) {}
  LocalDateTime Now() override { return mMoment; }

private:
  LocalDateTime mMoment;
};

TEST(Date, NowComesFromTheInstalledServices) {
  // The scope keeps the fixed clock installed for the rest of the test, so Date's default
  // constructor must run while it lives.
  SystemServices::Scope scope(std::make_unique<FixedClock>(LocalDateTime{2027, 3, 5, 9, 7, 3}));
  Date now;
  // Each field is zero-padded to two digits, so month 3 and second 3 appear as 03.
  EXPECT_EQ(now.SQLDateTime(), "2027-03-05 09:07:03");
  EXPECT_EQ(now.SQLDate(), "2027-03-05");
  EXPECT_EQ(now.Year(), 2027);
  EXPECT_EQ(now.Month(), 3);
  EXPECT_EQ(now.Day(), 5);
  EXPECT_EQ(now.Hour(), 9);
  EXPECT_EQ(now.Minute(), 7);
  EXPECT_EQ(now.Second(), 3);
}

TEST(Date, TextOfAnotherMoment) {
  Date date(LocalDateTime{1999, 12, 31, 23, 59, 58});
  EXPECT_EQ(date.SQLDateTime(), "1999-12-31 23:59:58");
  EXPECT_EQ(date.SQLDate(), "1999-12-31");
}

TEST(SystemServices, InstallAnswersThePreviousServicesAndNilRestoresTheReal) {
  SystemServices& real = SystemServices::Current();
  auto fixed = std::make_unique<FixedClock>(LocalDateTime{2027, 3, 5, 9, 7, 3});
  SystemServices* fixedAddress = fixed.get();

  // Install answers the services it displaced, here the real ones, and the caller now owns them.
  auto previous = SystemServices::Install(std::move(fixed));
  EXPECT_EQ(previous.get(), &real);
  EXPECT_EQ(&SystemServices::Current(), fixedAddress);

  // Installing nullptr puts a plain SystemServices back, and typeid below checks its dynamic type
  // rather than leaving no services at all.
  auto replaced = SystemServices::Install(nullptr);
  EXPECT_EQ(replaced.get(), fixedAddress);
  EXPECT_NE(&SystemServices::Current(), fixedAddress);
  EXPECT_EQ(typeid(SystemServices::Current()), typeid(SystemServices));
}

TEST(SystemServices, AScopeRestoresThePreviousServices) {
  SystemServices* before = &SystemServices::Current();
  {
    SystemServices::Scope scope(std::make_unique<FixedClock>(LocalDateTime{2027, 3, 5, 9, 7, 3}));
    EXPECT_EQ(Date().Year(), 2027);
  }
  // Leaving the inner block destroyed the scope, which reinstalled exactly the object that was
  // current before.
  EXPECT_EQ(&SystemServices::Current(), before);
}

// The real clock agrees with the C library's local time (a minute of slack for a slow run).
TEST(SystemServices, TheRealClockTellsLocalTime) {
  // tm_year counts from 1900 and tm_mon counts from 0, hence the offsets in the comparisons below.
  std::time_t now = std::time(nullptr);
  std::tm expected {};
  ::localtime_r(&now, &expected);
  LocalDateTime moment = SystemServices().Now();
  EXPECT_EQ(moment.Year, expected.tm_year + 1900);
  EXPECT_EQ(moment.Month, expected.tm_mon + 1);
  EXPECT_EQ(moment.Day, expected.tm_mday);
  EXPECT_EQ(moment.Hour * 60 + moment.Minute, expected.tm_hour * 60 + expected.tm_min);
}

}  // namespace
