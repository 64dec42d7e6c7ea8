// TrimoraDemo's entry point: the one application object, then the framework's run.
#include "afx_app.h"
#include "zantrel_app.h"

CZantrelApp theApp;

int main(int argc, char **argv) {
    return AfxWinMain(argc, argv);
}
