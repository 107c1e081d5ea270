// The Voxpile executable: creates the application and its main window.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("voxpile"));
  QCoreApplication::setOrganizationName(QStringLiteral("voxpile"));
  QApplication::setApplicationDisplayName(QStringLiteral("Voxpile"));

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Voxpile"));
  window.resize(1280, 720);
  window.show();
  return QApplication::exec();
}
