#include "globals.h"
#include <QCoreApplication>
#include <QMetaObject>

int SuppressTotals = 0;
int TotalsGraphOpen = 0;
double FoodDBBaseAmount = 0.0;
double FavBaseAmount = 0.0;
int RecipeAddSource = 0;
int FoodDBSaveLayout = 0;
int FavsSaveLayout = 0;

namespace pelmo {

namespace {
bool endRequested = false;
}

void requestProgramEnd() {
    if (endRequested) return;
    endRequested = true;
    // Queued, so that it takes effect only when the message loop runs.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool programEndRequested() {
    return endRequested;
}

void clearProgramEndRequest() {
    endRequested = false;
}

} // namespace pelmo
