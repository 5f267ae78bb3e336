#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::fprintf(stderr, "Pelmo146: the main window is not built yet.\n");
    return 0;
}
