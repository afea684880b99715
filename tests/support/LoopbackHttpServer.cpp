/*
 * Runs a Python server script as a child process for the lifetime of one object. The constructor
 * writes the images and certificates to a temporary folder, starts the script and reads the port
 * numbers from its first output line. A step that fails leaves its reason in error_ and the plain
 * port at 0, which is what Ok() tests. The destructor ends the process before the folder is
 * removed.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <sstream>

#include "platform/HttpClient.h"
#include "tests/support/TestSupport.h"

namespace testsupport {

namespace {

constexpr int kStartMs = 20000;

bool RunQuiet(const std::vector<std::string>& argv) { return Run(argv).exitCode == 0; }

}  // namespace

// Defined here so that the header gets by with a forward declaration. The destructor is defined
// below it because unique_ptr needs the complete type to delete it.
struct LoopbackHttpServer::Dir {
  TempDir temp;
};

LoopbackHttpServer::LoopbackHttpServer(const std::string& png, const std::string& jpg)
    : dir_(std::make_unique<Dir>()) {
  WriteFileBytes(dir_->temp / "image.png", png);
  WriteFileBytes(dir_->temp / "image.jpg", jpg);
  if (!MakeCertificates()) return;
  const std::string script = std::string(VANDRELOK_SOURCE_DIR) + "/tests/support/HttpTestServer.py";
  const std::string folder = dir_->temp.path().string();
  process_ = std::make_unique<QProcess>();
  // Standard error goes to the test's own, so the script's messages cannot mix with the port line
  // on standard output.
  process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList args = {QString::fromStdString(script), QString::fromStdString(folder)};
  for (const char* name : {"server.pem", "server.key", "self.pem", "self.key"}) {
    args << QString::fromStdString(folder + "/" + name);
  }
  process_->start(kPython, args);
  if (!process_->waitForStarted(kStartMs)) {
    error_ = "python3 did not start";
    return;
  }
  // Output may arrive in pieces, so this waits for a whole line. The limit of 20 s applies to each
  // wait, not to the loop.
  while (!process_->canReadLine()) {
    if (!process_->waitForReadyRead(kStartMs)) {
      error_ = "the servers did not report their ports";
      return;
    }
  }
  std::istringstream line(process_->readLine().toStdString());
  int plain = 0;
  line >> plain >> secure_ >> selfSigned_ >> refused_;
  // The stream fails when any of the four numbers is missing or malformed.
  if (!line) {
    error_ = "unreadable port line";
    return;
  }
  // Set last, since a nonzero plain_ is what makes Ok() true.
  plain_ = plain;
}

// Changes the environment and HTTP settings of the whole process; nothing here restores them.
void LoopbackHttpServer::UseForRequests(int totalTimeoutMs) const {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    unsetenv(name);
  }
  HttpOptions options;
  options.connectTimeoutMs = 2000;
  options.totalTimeoutMs = totalTimeoutMs;
  options.caFile = CaFile();
  SetHttpOptions(options);
  SetHttpProxySettings({});
  ResetHttpNotices();
}

LoopbackHttpServer::~LoopbackHttpServer() {
  if (process_) {
    // The child sees the end of its input and has 2 s to exit before it is killed.
    process_->closeWriteChannel();
    if (!process_->waitForFinished(2000)) {
      process_->kill();
      process_->waitForFinished(2000);
    }
  }
}

bool LoopbackHttpServer::MakeCertificates() {
  const std::string d = dir_->temp.path().string() + "/";
  WriteFileBytes(dir_->temp / "san.ext", "subjectAltName=IP:127.0.0.1\n");
  // Elliptic-curve keys: made in milliseconds, unlike RSA ones.
  const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  // head is taken by value because the key options and the tail are appended to it.
  auto req = [&](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), ec.begin(), ec.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return RunQuiet(head);
  };
  // The && chain stops at the first failure. The order counts: the CA and the server's request
  // must exist before the x509 step signs one with the other.
  const bool ok =
      req({"openssl", "req", "-x509"}, {"-keyout", d + "ca.key", "-out", d + "ca.pem", "-days", "2",
                                        "-subj", "/CN=Vandrelok Test CA"}) &&
      req({"openssl", "req"}, {"-keyout", d + "server.key", "-out", d + "server.csr", "-subj",
                               "/CN=127.0.0.1"}) &&
      RunQuiet({"openssl", "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey",
                d + "ca.key", "-CAcreateserial", "-out", d + "server.pem", "-days", "2", "-extfile",
                d + "san.ext"}) &&
      req({"openssl", "req", "-x509"}, {"-keyout", d + "self.key", "-out", d + "self.pem", "-days", "2",
                                        "-subj", "/CN=127.0.0.1", "-addext",
                                        "subjectAltName=IP:127.0.0.1"});
  if (!ok) error_ = "openssl could not make the test certificates";
  return ok;
}

std::string LoopbackHttpServer::CaFile() const { return (dir_->temp / "ca.pem").string(); }

std::string LoopbackHttpServer::Url(int port, const std::string& path, bool secure) {
  return std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace testsupport
