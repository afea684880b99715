// The loopback HTTP and HTTPS servers of the network tests (HttpTestServer.py run with
// Debian's python3 on 127.0.0.1), with a certificate authority made for the run by openssl:
// a plain server, a secure one whose certificate (for IP 127.0.0.1 only) the test CA signed,
// a secure one with a self-signed certificate, and a port where nothing listens.
#pragma once

#include <memory>
#include <string>

class QProcess;

namespace testsupport {

class LoopbackHttpServer {
 public:
  // png and jpg are the bytes served as /image.png and /image.jpg (and for proxy requests
  // of a path ending in .png).
  LoopbackHttpServer(const std::string& png = {}, const std::string& jpg = {});
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // False when the certificates or the servers could not be made; Error() says why.
  bool Ok() const { return plain_ != 0; }
  const std::string& Error() const { return error_; }

  int PlainPort() const { return plain_; }
  int SecurePort() const { return secure_; }
  int SelfSignedPort() const { return selfSigned_; }
  int RefusedPort() const { return refused_; }
  // The test CA's certificate file.
  std::string CaFile() const;
  // "http://127.0.0.1:<port><path>" (https when secure).
  static std::string Url(int port, const std::string& path, bool secure = false);
  // Sends the HTTP layer's requests straight to the servers: the environment's proxy
  // variables cleared, no proxy in the settings, the test CA trusted, a connect limit of
  // 2 s and the total time limit given (short, so that stalled requests end quickly); the
  // outage and the warned hosts forgotten.
  void UseForRequests(int totalTimeoutMs) const;

 private:
  bool MakeCertificates();

  struct Dir;
  std::unique_ptr<Dir> dir_;
  std::unique_ptr<QProcess> process_;
  int plain_ = 0;
  int secure_ = 0;
  int selfSigned_ = 0;
  int refused_ = 0;
  std::string error_;
};

}  // namespace testsupport
