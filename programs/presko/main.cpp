// Presko: the table packer. It takes no command line.
#include "programs/presko/pack_window.h"
#include "platform/ui/guarded_application.h"

int main(int argc, char** argv) {
    pelmo::ui::GuardedApplication app(argc, argv);
    // The program folder's "styles" holds the grids' style sheets, not Qt's style plugins.
    QCoreApplication::removeLibraryPath(QCoreApplication::applicationDirPath());
    pelmo::presko::PackWindow form;
    form.show();
    return app.exec();
}
