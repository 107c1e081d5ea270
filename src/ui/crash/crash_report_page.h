// The page shown over everything when an error nobody handled has been caught: what happened,
// the error's text, and the ways to hand the problem over (send a report, export the logs, copy
// the diagnostic summary) or to go back.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace voxpile {

// What the page's buttons do. `send` and `close` tell the crash handling the user's choice; the
// two diagnostics actions get the page so that their results show only while it is there.
struct CrashReportActions {
  std::function<void()> send;
  std::function<void()> close;
  std::function<void(QWidget* page)> exportLogs;
  std::function<void(QWidget* page)> copyDiagnostics;
};

class CrashReportPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxContentWidth = 640;

  CrashReportPage(const QString& errorText, bool canSendReport, CrashReportActions actions,
                  QWidget* parent = nullptr);

  QString errorText() const;
  // Null when sending is not offered.
  QPushButton* sendButton() const { return send_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* closeButton() const { return close_; }
  QScrollArea* scrollArea() const { return scroll_; }

 signals:
  // "Send report" or "Close" was pressed and its action has run: the page is to be taken away.
  void finished();

 private:
  // The scroll area over the page and, inside it, the centred column the content goes into.
  QWidget* buildScrolledContent();
  // The error sign, the title and what the user can do.
  static void addHeading(QVBoxLayout& column, QWidget* content);
  QWidget* buildErrorBox(const QString& errorText, QWidget* content);
  QWidget* buildButtonRow(bool canSendReport, QWidget* content);
  void connectButtons();

  CrashReportActions actions_;
  QScrollArea* scroll_;
  QLabel* error_;
  QPushButton* send_ = nullptr;
  QPushButton* export_;
  QPushButton* copy_;
  QPushButton* close_;
  // Send and close are answered once; a second press before the page is gone does nothing.
  bool decided_ = false;
};

}  // namespace voxpile
