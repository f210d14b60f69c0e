#pragma once

#include <QString>
#include <vector>

// What the tests can see of the stand-in's power assertions.
namespace standin {

struct Assertion {
    QString type;
    QString name;
};
// The assertions created and not yet released, oldest first.
std::vector<Assertion> activeAssertions();
// IOPMAssertionRelease calls that named no active assertion.
int strayReleases();

} // namespace standin
