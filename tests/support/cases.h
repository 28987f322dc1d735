#pragma once
// Printing and naming of table-driven test cases, and Qt values in test messages.
//
// gtest prints a parameter it has no printer for as its raw bytes, padding
// included: unreadable, and uninitialised memory to valgrind. So every case
// struct has a `desc` member (a const char* or a std::string) that says what it
// is, and is printed and named by it:
//
//     namespace {
//     using support::PrintTo;  // gtest finds PrintTo by argument-dependent lookup
//     struct FooCase { const char* desc; ... };
//     ...
//     INSTANTIATE_TEST_SUITE_P(Table, Foo, testing::Values(...), support::case_name);
//     }  // namespace
//
// The using-declaration must sit in the namespace that declares the case struct:
// that namespace is where gtest's lookup goes looking.

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace support {

// Prints a case by its description.
template <class Case>
requires requires(const Case& c) { c.desc; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.desc; }

// The test name of a case: its description with every character that may not
// stand in a test name (anything but ASCII letters, digits and '_') made '_'.
// Descriptions within one table must stay distinct after that; gtest stops at
// the first duplicate name.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        std::string name(info.param.desc);
        for (char& ch : name) {
            const bool letter_or_digit =
                (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
            if (!letter_or_digit) ch = '_';
        }
        return name;
    }
};
inline constexpr CaseName case_name{};

}  // namespace support

// A QString in a failed expectation prints as its text (UTF-8, quoted) instead of
// a list of two-byte objects. QString lives in the global namespace, so lookup
// finds this wherever it is included. gtest's printer for QString is a template
// instantiated in each file that prints one, so every test file that compares
// QStrings includes this header (the GUI tests through app_fixture.h): a file
// without it would bring its own, byte-dumping copy into the same binary.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// A locale, as a test parameter, prints as its name ("ru_RU").
inline void PrintTo(const QLocale& locale, std::ostream* os) { *os << locale.name().toStdString(); }
