/*
 * Pins down the text of the work program's head: three numbered assignments for the interval and a
 * DEF line for the function. The tests fill the shared variables, decode the interval where its
 * numbers matter, then compare either the bytes of work1.bas or the lines before they are written.
 * The order counts, because the writer takes decoded numbers and not the field texts.
 */
#include "work_program/work_program_head.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "interval/field_value.h"
#include "platform/basic/basic_error.h"
#include "support/headless_machine.h"
#include "support/in_temp_directory.h"

namespace stabcrit::work_program {
namespace {

using stabcrit::testing::HeadlessMachine;

class WorkProgramHead : public stabcrit::testing::InTempDirectory {
 protected:
  HeadlessMachine pc;
  state::ProgramVariables variables;
};

const char* const HelpPageTranslation = "fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36";

TEST_F(WorkProgramHead, WritesTheDefaultIntervalExactly) {
  variables.XminText = "0";
  variables.XmaxText = "628";
  variables.StepText = "001";
  variables.TranslatedText = HelpPageTranslation;
  interval::decodeInterval(variables);
  writeWorkProgramHead(*pc.machine, variables);
  // The fields hold digits with the point implied after the first, so 628 is 6.28 and 001 is 0.01.
  // The long decimals are those values rounded to single precision and printed as doubles. Bytes
  // are compared so that the CR LF endings count too.
  EXPECT_EQ(fileBytes("work1.bas"),
            "1 Xmin= 0\r\n"
            "2 Xmax= 6.28000020980835\r\n"
            "3 stp= 9.999999776482582E-003\r\n"
            "11 def fnu(x)=fna(X)*(fnb(X)/18+fny(SQR(1/2.5)*X)/54)-fnd(X)^2/36\r\n");
}

TEST_F(WorkProgramHead, WritesOtherFieldValuesByTheNumberText) {
  variables.XminText = "15";
  variables.XmaxText = "99999";
  variables.StepText = "05";
  variables.TranslatedText = "x";
  interval::decodeInterval(variables);
  EXPECT_EQ(workProgramHeadLines(variables),
            (std::vector<std::string>{"1 Xmin= 1.5", "2 Xmax= 9.999899864196777", "3 stp= .5", "11 def fnu(x)=x"}));
}

TEST_F(WorkProgramHead, WritesTheFunctionUnchangedAndReplacesAnOlderFile) {
  { std::ofstream("work1.bas") << "an older and much longer head that must disappear completely\r\n"; }
  // The interval is not decoded here, so the three numbers stay 0. The colon and quotes must come
  // through unescaped.
  variables.TranslatedText = "fna(X): PRINT \"a,b\"";
  writeWorkProgramHead(*pc.machine, variables);
  EXPECT_EQ(fileBytes("work1.bas"), "1 Xmin= 0\r\n2 Xmax= 0\r\n3 stp= 0\r\n11 def fnu(x)=fna(X): PRINT \"a,b\"\r\n");
}

TEST_F(WorkProgramHead, FailsWithAFileErrorWhenTheFileCannotBeCreated) {
  // A directory under the file's name makes creation fail even for a user with full permissions.
  std::filesystem::create_directory("work1.bas");
  try {
    writeWorkProgramHead(*pc.machine, variables);
    FAIL() << "a directory in the way of work1.bas went unnoticed";
  } catch (const platform::BasicError& e) {
    EXPECT_GT(e.number(), 0) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_directory("work1.bas"));
}

}  // namespace
}  // namespace stabcrit::work_program
