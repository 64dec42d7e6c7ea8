// Finding a page's text; see text_layer.h.
#include "text_layer.h"

#include <set>
#include <string>

namespace pdf {

namespace {

// Forms inside forms are followed this deep; a document that nests them further (or in a
// loop) is not a scan with a text layer.
constexpr int kMaxFormDepth = 8;

class TextFinder : public QPDFObjectHandle::ParserCallbacks {
  public:
    TextFinder(QPDFObjectHandle resources, int depth, std::set<QPDFObjGen> &visited)
        : resources_(std::move(resources)), depth_(depth), visited_(visited) {}

    void handleObject(QPDFObjectHandle object) override {
        if (found_)
            return;
        if (!object.isOperator()) {
            last_ = object;
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "Tj" || op == "TJ" || op == "'" || op == "\"")
            found_ = true;
        else if (op == "Do" && last_.isName())
            found_ = FormShowsText(last_.getName());
        last_ = QPDFObjectHandle::newNull();
    }

    void handleEOF() override {}

    bool found() const { return found_; }

  private:
    bool FormShowsText(const std::string &name) {
        if (depth_ >= kMaxFormDepth || !resources_.isDictionary())
            return false;
        QPDFObjectHandle xobjects = resources_.getKey("/XObject");
        if (!xobjects.isDictionary())
            return false;
        QPDFObjectHandle form = xobjects.getKey(name);
        if (!form.isStream())
            return false;
        QPDFObjectHandle subtype = form.getDict().getKey("/Subtype");
        if (!subtype.isName() || subtype.getName() != "/Form" ||
            !visited_.insert(form.getObjGen()).second)
            return false;
        // A form without resources of its own uses those of the page that draws it.
        QPDFObjectHandle own = form.getDict().getKey("/Resources");
        TextFinder inner(own.isDictionary() ? own : resources_, depth_ + 1, visited_);
        form.parseAsContents(&inner);
        return inner.found();
    }

    QPDFObjectHandle resources_;
    int depth_;
    std::set<QPDFObjGen> &visited_;
    QPDFObjectHandle last_ = QPDFObjectHandle::newNull();
    bool found_ = false;
};

} // namespace

bool PageShowsText(QPDFPageObjectHelper &page) {
    std::set<QPDFObjGen> visited;
    TextFinder finder(page.getAttribute("/Resources", false), 0, visited);
    page.parseContents(&finder);
    return finder.found();
}

} // namespace pdf
