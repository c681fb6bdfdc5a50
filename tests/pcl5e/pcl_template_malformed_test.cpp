#include "pcl5e/pcl_template_engine.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pcl5e/pcl_buffer.h"
#include "tests/pcl5e/pcl5e_test_support.h"

namespace {

struct MalformedCase {
    const char* text;
    PclParameters parameters;
    const char* producedBeforeStop;
};

// Each template stops at its first fault; what came before it stays.
const MalformedCase kMalformed[] = {
    // Cut short by the template's end.
    {"ab#", {}, "ab"},
    {"ab#1", {}, "ab"},
    {"ab%", {}, "ab"},
    {"x%fA", {}, "x"},
    {"x%fA%", {}, "x"},
    {"x%fA%A", {}, "x"},
    {"x%A", {}, "x"},
    {"x%12", {}, "x"},
    {"x%A%A", {}, "x"},
    // Expressions that cannot be evaluated.
    {"x%fI%A0y", {}, "x"},
    {"x%fJ%A0y", {}, "x"},
    {"x%fZ%A0y", {}, "x"},
    {"x%f12345678%A0y", {}, "x"},
    {"x%f1.2.3%A0y", {}, "x"},
    {"x%f.%A0y", {}, "x"},
    {"x%f%A0y", {}, "x"},
    {"x%f+%A0y", {}, "x"},
    {"x%fA+%A0y", {}, "x"},
    {"x%f!%A0y", {}, "x"},
    {"x%fi%A0y", {}, "x"},
    {"x%fA%A0,%f%A0y", {7}, "x7,"},
    // Formats that are not letters.
    {"x%fA%?0y", {}, "x"},
    {"x%fA%%0y", {}, "x"},
    {"x%fA%#0y", {}, "x"},
    // Values with no 32-bit truncation: they would otherwise print a number
    // unrelated to the one computed.
    {"x%f1 0/%A0y", {}, "x"},
    {"x%f0 0/%A0y", {}, "x"},
    {"x%f1 0/%sy", {}, "x"},
    {"x%f9999999 9999999*%A0y", {}, "x"},
    {"x%fA%A0y", {2147483647}, "x"},
    {"x%f1000000 1000*%G9y", {}, "x"},
    {"x%i0 0/%sT%eF%Ey", {}, "x"},
    // Direct operands that are neither a parameter nor a 32-bit decimal, and
    // the formats the direct form cannot feed.
    {"x%Z%A0y", {}, "x"},
    {"x%AB%A0y", {}, "x"},
    {"x%12a%A0y", {}, "x"},
    {"x%-5%A0y", {}, "x"},
    {"x%99999999999%A0y", {}, "x"},
    {"x%A%F2y", {}, "x"},
    {"x%A%G0y", {}, "x"},
};

TEST(PclTemplateEngineMalformed, StopsAtTheFirstFaultKeepingWhatCameBefore) {
    for (const MalformedCase& c : kMalformed) {
        GPclTemplateEngine engine;
        EXPECT_EQ(expandThroughBuffer(engine, c.text, c.parameters), c.producedBeforeStop) << c.text;
    }
}

// A stop leaves nothing behind: the next expansion starts with an empty
// stack and runs whole.
TEST(PclTemplateEngineMalformed, ExpandsTheNextTemplateWholeAfterAStop) {
    GPclTemplateEngine engine;
    EXPECT_EQ(expandThroughBuffer(engine, "%f5 6%A0%fZ%A0"), "6");
    EXPECT_EQ(expandThroughBuffer(engine, "%f%A0"), "");
    EXPECT_EQ(expandThroughBuffer(engine, "%f1 2%A0%f%A0"), "21");
}

std::string repeated(const char* piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(PclTemplateEngineMalformed, HoldsAtMostAHundredValues) {
    GPclTemplateEngine engine;
    EXPECT_EQ(expandThroughBuffer(engine, ("%f" + repeated("1 ", 99) + "7%A0%f%A0").c_str()), "71");
    EXPECT_EQ(expandThroughBuffer(engine, ("x%f" + repeated("1 ", 100) + "7%A0").c_str()), "x");
    EXPECT_EQ(expandThroughBuffer(engine, ("%f" + repeated("1 ", 100) + "%A0%f7%A0").c_str()), "17");
}

// Random templates over the characters that matter to the engine: neither
// target may be read or written out of bounds (the sanitizers watch), and
// both must agree on every byte and on the count.
TEST(PclTemplateEngineMalformed, RandomTemplatesAgreeInMemoryAndBufferWithinBounds) {
    static const char kAlphabet[] = "##%%%%%fffiieeEEsAABHIZ0123456789..+-*/<>=! FGIx\x80";
    std::mt19937 random(20240601);
    std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
    std::uniform_int_distribution<size_t> length(0, 40);
    std::uniform_int_distribution<LONG> value(-70000, 70000);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        for (size_t n = length(random); n > 0; --n)
            text += kAlphabet[pick(random)];
        PclParameters parameters;
        for (LONG& p : parameters)
            p = value(random);
        GPclTemplateEngine engine;
        const std::string viaBuffer = expandThroughBuffer(engine, text.c_str(), parameters);
        for (size_t i = 0; i < parameters.size(); ++i)
            engine.setParameter(static_cast<char>('A' + i), parameters[i]);
        const auto copy = exactCopy(text);
        engine.setTemplate(copy.get());
        const size_t room = std::min(viaBuffer.size(), length(random));
        std::vector<BYTE> destination(room);
        ASSERT_EQ(engine.expandToMemory(destination), static_cast<LONG>(viaBuffer.size())) << text;
        ASSERT_EQ(std::string(destination.begin(), destination.end()), viaBuffer.substr(0, room))
            << text;
    }
}

}  // namespace
