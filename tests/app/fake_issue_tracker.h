// A small HTTP server on 127.0.0.1 playing the issue tracker: it records every request and
// answers each with what the test's `respond` returns (or never answers at all).
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

namespace voxpile::apptest {

// Handles one request per connection. Bytes are gathered per socket until a whole request is
// there; it is then recorded, passed to `respond` and answered, and the connection is closed.
class FakeIssueTracker : public QObject {
 public:
  struct Request {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
  };
  struct Answer {
    int status = 200;
    QByteArray body;
    bool never = false;  // keep the connection open and say nothing
  };

  FakeIssueTracker() {
    // Port 0 lets the system pick a free port, which endpoint() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QUrl endpoint() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
  }

  // Replace this before the request arrives; the default answers 200 with an empty body.
  std::function<Answer(const Request&)> respond = [](const Request&) { return Answer{}; };
  QList<Request> requests;

 private:
  void read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    // A request may come in several pieces, so the parsing below starts from the top of the buffer
    // each time more bytes arrive.
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    Request request;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QUrl target(QString::fromLatin1(first.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target);
    // Without a Content-Length header the body counts as empty.
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype colon = lines[i].indexOf(':');
      if (colon < 0) continue;
      const QByteArray name = lines[i].left(colon).trimmed().toLower();
      const QByteArray value = lines[i].mid(colon + 1).trimmed();
      request.headers.insert(name, value);
      if (name == "content-length") length = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n". With headers ending at 120 and a length of 10, the
    // request is whole at 134 bytes.
    if (buffer.size() < end + 4 + length) return;
    request.body = buffer.mid(end + 4, length);
    // This ends the life of what `buffer` refers to, so the body has to be copied out first.
    buffers_.remove(socket);
    requests.append(request);
    const Answer answer = respond(request);
    // The request is already recorded here, so a test can see it even when no answer goes out.
    if (answer.never) return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\n";
    reply += "Content-Type: application/json\r\nConnection: close\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    reply += answer.body;
    socket->write(reply);
    // Qt sends what is still waiting to be written before it closes the connection.
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace voxpile::apptest
