// A test program's persistable classes, put into the factory once before
// its first test and taken out after its last: restoring an object looks its
// class up there, and the factory lives as long as the process.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

/// The calls that add one set of classes to the factory and remove it again.
struct ClassSet {
    void (*add)();
    void (*remove)();
};

/// Adds the sets in order and removes them in the reverse order, since a
/// later set may build on the classes of an earlier one.
class ClassRegistration : public ::testing::Environment {
public:
    explicit ClassRegistration(std::vector<ClassSet> sets) : fSets(std::move(sets)) {}

    void SetUp() override {
        for (const ClassSet& set : fSets)
            set.add();
    }
    void TearDown() override {
        for (auto set = fSets.rbegin(); set != fSets.rend(); ++set)
            set->remove();
    }

private:
    std::vector<ClassSet> fSets;
};

/// Registers the environment with the test framework, which owns it; meant
/// to initialize a namespace-scope constant of the program.
inline const ::testing::Environment* registerClassesForTheProgram(std::vector<ClassSet> sets) {
    return ::testing::AddGlobalTestEnvironment(new ClassRegistration(std::move(sets)));
}
