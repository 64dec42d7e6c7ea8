// Finding a page's scan; see page_image_finder.h.
#include "page_image_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pdf {
namespace {

// An image covering at least this share of the page box is the page's scan: scanners and
// img2pdf place it over the whole page, some leave a small margin.
constexpr double kCoverage = 0.85;
// A content stream nesting q deeper than this is refused (a viewer's limit is similar).
constexpr size_t kMaxStateDepth = 4096;

// [a b c d e f], points mapped as x' = a x + c y + e, y' = b x + d y + f.
using Matrix = std::array<double, 6>;

Matrix Multiply(const Matrix &m, const Matrix &n) {
    return {m[0] * n[0] + m[1] * n[2],        m[0] * n[1] + m[1] * n[3],
            m[2] * n[0] + m[3] * n[2],        m[2] * n[1] + m[3] * n[3],
            m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]};
}

struct Box {
    double x0, y0, x1, y1;
    double Area() const { return std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0); }
};

Box BoundsOf(const Matrix &m) {
    const double xs[4] = {m[4], m[0] + m[4], m[2] + m[4], m[0] + m[2] + m[4]};
    const double ys[4] = {m[5], m[1] + m[5], m[3] + m[5], m[1] + m[3] + m[5]};
    return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
            *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)};
}

struct Drawn {
    QPDFObjectHandle image;
    Matrix placement;
};

// Collects every image XObject the page's own content draws, with its matrix.
class ImageCollector : public QPDFObjectHandle::ParserCallbacks {
  public:
    explicit ImageCollector(QPDFObjectHandle xobjects) : xobjects_(std::move(xobjects)) {}

    void handleObject(QPDFObjectHandle object) override {
        if (!object.isOperator()) {
            if (operands_.size() < 16)
                operands_.push_back(object);
            return;
        }
        const std::string op = object.getOperatorValue();
        if (op == "q") {
            if (stack_.size() < kMaxStateDepth)
                stack_.push_back(ctm_);
        } else if (op == "Q") {
            if (!stack_.empty()) {
                ctm_ = stack_.back();
                stack_.pop_back();
            }
        } else if (op == "cm") {
            Concat();
        } else if (op == "Do") {
            Draw();
        } else if (op == "BI") {
            // An inline image is drawn into the unit square, as an XObject is.
            inline_.push_back(ctm_);
        }
        operands_.clear();
    }

    void handleEOF() override {}

    const std::vector<Drawn> &drawn() const { return drawn_; }
    const std::vector<Matrix> &inlineImages() const { return inline_; }
    int formsDrawn() const { return forms_; }
    int formsWithImages() const { return formsWithImages_; }

  private:
    void Concat() {
        if (operands_.size() != 6)
            return;
        Matrix m;
        for (size_t i = 0; i < 6; ++i) {
            if (!operands_[i].isNumber())
                return;
            m[i] = operands_[i].getNumericValue();
        }
        ctm_ = Multiply(m, ctm_);
    }

    void Draw() {
        if (operands_.size() != 1 || !operands_[0].isName() || !xobjects_.isDictionary())
            return;
        QPDFObjectHandle xobject = xobjects_.getKey(operands_[0].getName());
        if (!xobject.isStream())
            return;
        QPDFObjectHandle subtype = xobject.getDict().getKey("/Subtype");
        if (subtype.isName() && subtype.getName() == "/Image")
            drawn_.push_back({xobject, ctm_});
        else if (subtype.isName() && subtype.getName() == "/Form") {
            ++forms_;
            if (HoldsImage(xobject))
                ++formsWithImages_;
        }
    }

    // Whether a form's own resources name an image: the scan may be drawn there.
    static bool HoldsImage(QPDFObjectHandle form) {
        QPDFObjectHandle resources = form.getDict().getKey("/Resources");
        QPDFObjectHandle xobjects =
            resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle::newNull();
        if (!xobjects.isDictionary())
            return false;
        for (auto item : xobjects.ditems()) {
            QPDFObjectHandle xobject = item.second;
            if (!xobject.isStream())
                continue;
            QPDFObjectHandle subtype = xobject.getDict().getKey("/Subtype");
            if (subtype.isName() && subtype.getName() == "/Image")
                return true;
        }
        return false;
    }

    QPDFObjectHandle xobjects_;
    std::vector<QPDFObjectHandle> operands_;
    Matrix ctm_{1, 0, 0, 1, 0, 0};
    std::vector<Matrix> stack_;
    std::vector<Drawn> drawn_;
    std::vector<Matrix> inline_;
    int forms_ = 0;
    int formsWithImages_ = 0;
};

bool IsStream(QPDFObjectHandle dict, const char *key) {
    return dict.getKey(key).isStream();
}

} // namespace

ScanSearch FindScannedImage(QPDFPageObjectHelper &page) {
    ScanSearch search;
    QPDFObjectHandle resources = page.getAttribute("/Resources", false);
    QPDFObjectHandle xobjects =
        resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle::newNull();
    ImageCollector collector(xobjects);
    page.parseContents(&collector);

    QPDFObjectHandle boxObject = page.getCropBox(false, false);
    if (!boxObject.isRectangle()) {
        search.note = "the page has no valid page box";
        return search;
    }
    const QPDFObjectHandle::Rectangle rect = boxObject.getArrayAsRectangle();
    const Box pageBox{std::min(rect.llx, rect.urx), std::min(rect.lly, rect.ury),
                      std::max(rect.llx, rect.urx), std::max(rect.lly, rect.ury)};
    if (!(pageBox.Area() > 0)) {
        search.note = "the page box is empty";
        return search;
    }

    auto coveredBy = [&](const Matrix &placement) {
        Box bounds = BoundsOf(placement);
        Box overlap{std::max(bounds.x0, pageBox.x0), std::max(bounds.y0, pageBox.y0),
                    std::min(bounds.x1, pageBox.x1), std::min(bounds.y1, pageBox.y1)};
        return overlap.Area();
    };
    std::vector<const Drawn *> covering;
    double imagesArea = 0;
    for (const Drawn &drawn : collector.drawn()) {
        const double area = coveredBy(drawn.placement);
        imagesArea += area;
        if (area >= kCoverage * pageBox.Area())
            covering.push_back(&drawn);
    }
    bool inlineCovers = false;
    for (const Matrix &placement : collector.inlineImages()) {
        const double area = coveredBy(placement);
        imagesArea += area;
        inlineCovers = inlineCovers || area >= kCoverage * pageBox.Area();
    }
    if (covering.empty()) {
        search.holdsScan = true;
        if (inlineCovers)
            search.note = "the page's scan is an inline image, which is not supported; copied "
                          "unchanged";
        else if (imagesArea >= kCoverage * pageBox.Area())
            search.note = "the page's scan is split into strips (several images, each over part "
                          "of it), which is not supported; copied unchanged";
        else if (collector.formsWithImages() > 0)
            search.note = "the page's images lie in form XObjects, which are not supported; "
                          "copied unchanged";
        else {
            search.holdsScan = false;
            search.note = collector.drawn().empty() && collector.inlineImages().empty()
                              ? "no image covers the page (it has none: text or vector art); "
                                "copied unchanged"
                              : "no image covers the page (only smaller pictures); copied "
                                "unchanged";
        }
        return search;
    }
    if (covering.size() > 1) {
        search.holdsScan = true;
        search.note = "several images cover the page (a layered, mixed-raster page); copied "
                      "unchanged";
        return search;
    }
    Drawn scan = *covering.front();
    QPDFObjectHandle dict = scan.image.getDict();
    if (IsStream(dict, "/SMask") || IsStream(dict, "/Mask")) {
        search.holdsScan = true;
        search.note = "the page's image is layered with a mask (a mixed-raster page); copied "
                      "unchanged";
        return search;
    }
    const Matrix &m = scan.placement;
    search.found = true;
    search.scan.image = scan.image;
    search.scan.placedWidth = std::hypot(m[0], m[1]);
    search.scan.placedHeight = std::hypot(m[2], m[3]);
    search.scan.matrix = m;
    return search;
}

} // namespace pdf
