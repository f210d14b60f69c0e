#include "DriverFixture.h"

#include <functional>

using namespace drivertest;

namespace {

struct Code {
    const char* name;
    ax::ErrorCode code;
    bool lost; // the answer is lost: the reading fails as Sportscode being unreachable
};

const Code codes[] = {
    {"NoValue", ax::errorNoValue, false},
    {"AttributeUnsupported", ax::errorAttributeUnsupported, false},
    {"Failure", ax::errorFailure, false},
    {"IllegalArgument", ax::errorIllegalArgument, false},
    {"TimedOut", ax::errorCannotComplete, true},
    {"InvalidElement", ax::errorInvalidElement, true},
};

// A reader of one element's attribute, and whether what it gave is what an absent value gives.
struct Reader {
    const char* name;
    const char* attribute;
    std::function<bool(const SCUI&, const Element&)> readsAsAbsent;
};

const Reader readers[] = {
    {"attribute", "AXValue",
     [](const SCUI& ui, const Element& e) {
         return std::holds_alternative<std::monostate>(ui.attribute(e, "AXValue"));
     }},
    {"string", "AXValue",
     [](const SCUI& ui, const Element& e) { return ui.string(e, "AXValue").isEmpty(); }},
    {"children", "AXChildren",
     [](const SCUI& ui, const Element& e) { return ui.children(e).empty(); }},
    {"enabled", "AXEnabled", [](const SCUI& ui, const Element& e) { return !ui.enabled(e); }},
    {"readings", "AXValue",
     [](const SCUI& ui, const Element& e) {
         return std::holds_alternative<std::monostate>(
             SCUI::valueOf(ui.readings(e, {"AXRole", "AXValue"}).back()));
     }},
    {"walk", "AXChildren",
     [](const SCUI& ui, const Element& e) { return ui.walk(e) == std::vector<Element>{e}; }},
    {"find", "AXChildren",
     [](const SCUI& ui, const Element& e) {
         return !ui.find(e, [&](const Element& x) { return x != e; });
     }},
    // The row's cells, read in one walk of requests in flight together.
    {"film", "AXChildren",
     [](const SCUI& ui, const Element& e) { return !ui.film(e).has_value(); }},
};

class ReadingRule : public DriverTest {
protected:
    // A row of two cells, with a value and enabled: every reader has something to read.
    Element element() {
        libraryWindow();
        Element r = row({"Match A", "2024/05/01"}, "libraryDataIndicator-1");
        tree.set(r, "AXValue", text("v"));
        tree.set(r, "AXEnabled", 1.0);
        return r;
    }
};

// Only a value that is not there reads as absent; an answer lost on the way fails the reading
// with the connection's message, as Sportscode being unreachable.
TEST_F(ReadingRule, EveryReaderTellsAnAbsentValueFromALostAnswer) {
    const Element e = element();
    for (const Reader& reader : readers) {
        ASSERT_FALSE(reader.readsAsAbsent(ui, e)) << reader.name << " reads nothing to begin with";
        for (const Code& code : codes) {
            SCOPED_TRACE(std::string(reader.name) + " × " + code.name);
            tree.setError(e, reader.attribute, code.code);
            try {
                EXPECT_TRUE(reader.readsAsAbsent(ui, e));
                EXPECT_FALSE(code.lost) << "read as absent";
            } catch (const SCError& error) {
                EXPECT_TRUE(code.lost) << error.description().toStdString();
                EXPECT_TRUE(error.unreachable());
                EXPECT_EQ(error.description(), pelorin::connectionError(code.code).description());
            }
            tree.clearError(e, reader.attribute);
        }
    }
}

// The documents, read in one batch over the windows: a lost answer is not a window without one.
TEST_F(ReadingRule, DocumentsTellAnAbsentValueFromALostAnswer) {
    const Element w = window({{"AXDocument", text("file:///tmp/Match%20A.mov")}});
    for (const Code& code : codes) {
        SCOPED_TRACE(code.name);
        tree.setError(w, "AXDocument", code.code);
        if (code.lost)
            EXPECT_EQ(messageOf([&] { ui.documentURLs(); }),
                      pelorin::connectionError(code.code).description());
        else
            EXPECT_TRUE(ui.documentURLs().isEmpty());
        tree.clearError(w, "AXDocument");
    }
}

} // namespace
