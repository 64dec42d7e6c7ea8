// Looking up the program's resources.
#include "afx_resources.h"

namespace {

const ResourceTable *resourceTable = nullptr;

} // namespace

void AfxSetResourceTable(const ResourceTable *table) {
    resourceTable = table;
}

const ResourceTable &AfxGetResourceTable() {
    static const ResourceTable empty;
    return resourceTable != nullptr ? *resourceTable : empty;
}

QString AfxLoadString(UINT nID) {
    const auto &strings = AfxGetResourceTable().strings;
    auto found = strings.find(nID);
    return found == strings.end() ? QString() : QString::fromUtf8(found->second);
}

QString AfxCommandPrompt(UINT nID) {
    return AfxLoadString(nID).section('\n', 0, 0);
}

QString AfxCommandTooltip(UINT nID) {
    const QString text = AfxLoadString(nID);
    return text.contains('\n') ? text.section('\n', 1, 1) : QString();
}

QIcon AfxLoadIcon(UINT nID) {
    QIcon icon;
    const auto &icons = AfxGetResourceTable().icons;
    if (auto found = icons.find(nID); found != icons.end()) {
        for (const QString &path : found->second) {
            icon.addFile(path);
        }
    }
    return icon;
}
