// The operation enumeration where a platform header has made DELETE a macro.

#include <gtest/gtest.h>

// As <windows.h> defines it, before the header is first included.
#define DELETE (0x00010000L)
#include "matrix/op_type.hpp"

namespace sorvik {

using matrix::op_bit;
using matrix::OpType;
namespace {

TEST(OpType, DeclaredUnderADeleteMacroWithTheNumbersOfTheStepCodes) {
    // The header set the macro aside and restored it afterwards.
    EXPECT_EQ(DELETE, 0x00010000L);
#pragma push_macro("DELETE")
#undef DELETE
    EXPECT_EQ(static_cast<int>(OpType::DELETE), 2);
#pragma pop_macro("DELETE")
    EXPECT_EQ(static_cast<int>(OpType::MATCH), 0);
    EXPECT_EQ(static_cast<int>(OpType::INSERT), 1);
    EXPECT_EQ(static_cast<int>(OpType::SUBSTITUTE), 3);
    EXPECT_EQ(op_bit(OpType::SUBSTITUTE), 8u);
}

}  // namespace
}  // namespace sorvik
