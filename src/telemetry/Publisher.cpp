/*
 * Publishes the monitor's data to an MQTT broker from one worker thread, using the Paho async
 * client and a persistence folder held under an exclusive file lock per program and bench. The
 * callers describe, boardReadings, sample, event and finish only queue work under mu_ and wake the
 * worker. run loops about every 100 ms: it connects, sends status, meta and discovery after each
 * connect, drains the queue, throttles board readings to one a second, and resends journal samples
 * through a JournalReader. Paho's callbacks arrive on its own threads and update the shared flags
 * under mu_. Every call into the client is made with mu_ released.
 */
#include "telemetry/Publisher.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <mqtt/async_client.h>

#include "datalog/Journal.h"

namespace kestrav::telemetry {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Compared with a publish exception's return code to tell a full send buffer from other failures.
constexpr int kBufferFullCode = -12;  // MQTTASYNC_MAX_BUFFERED_MESSAGES
constexpr std::chrono::seconds kBoardInterval{1};
constexpr std::chrono::seconds kLongestRetry{8};
// Samples read from the journal per resend step, and the upper cap on unacknowledged publishes.
constexpr int kResendPiece = 50;
constexpr int kMostInFlight = 100;

// Whether something accepts TCP connections at host:port within half a
// second: tells a TLS handshake that failed from a broker that is not there.
bool tcpAnswers(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // A host name that does not resolve counts as not answering.
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool answers = false;
  // Resolved addresses are tried in order until one accepts.
  for (addrinfo* a = found; a != nullptr && !answers; a = a->ai_next) {
    // The socket is non-blocking, so connect returns EINPROGRESS and poll bounds each address to
    // 500 ms. SO_ERROR then says whether the connection was refused.
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      answers = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      answers = poll(&p, 1, 500) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
  }
  freeaddrinfo(found);
  return answers;
}

// The journal file's name becomes the run id that tags its samples.
std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// The connect's outcome, handed on to the publisher.
class Publisher::Callbacks : public mqtt::iaction_listener {
 public:
  explicit Callbacks(Publisher& p) : p_(p) {}
  // The connect's own outcome (the first and every retry before one succeeded).
  void on_success(const mqtt::token&) override {}
  void on_failure(const mqtt::token& t) override {
    std::string reason = "error " + std::to_string(t.get_return_code());
    // A return code of 0 or MQTTASYNC_FAILURE gives no specific reason, so it is reported as "no
    // answer".
    if (t.get_return_code() == MQTTASYNC_FAILURE || t.get_return_code() == 0) reason = "no answer";
    p_.onConnectFailed(reason);
  }

 private:
  Publisher& p_;
};

// Every publish's outcome; the user context is the message's key in inFlight_.
class Publisher::DeliveryListener : public mqtt::iaction_listener {
 public:
  explicit DeliveryListener(Publisher& p) : p_(p) {}
  void on_success(const mqtt::token& t) override { p_.finished(key(t), true); }
  void on_failure(const mqtt::token& t) override { p_.finished(key(t), false); }

 private:
  // The context "pointer" carries the integer key that publishNow stored, not an address.
  static std::uint64_t key(const mqtt::token& t) { return reinterpret_cast<std::uintptr_t>(t.get_user_context()); }
  Publisher& p_;
};

std::string Publisher::stateFolder(const std::string& program, const std::string& bench) {
  std::filesystem::path base;
  // XDG_STATE_HOME counts only when it is absolute. Otherwise HOME's .local/state is used, and
  // last the temp folder.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
    base = std::filesystem::path(home) / ".local" / "state";
  else
    base = std::filesystem::temp_directory_path();
  // One folder per program and bench holds Paho's persistence and the lock file.
  return (base / "kestrav-monitor" / "mqtt" / (program + "-" + bench)).string();
}

Result<std::unique_ptr<Publisher>> Publisher::open(const TelemetryOptions& o, const std::string& program, Say say) {
  const std::string folder = stateFolder(program, o.bench);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return error(Fault::Io, "cannot make the MQTT folder " + folder + ": " + ec.message());
  const std::string lockPath = folder + "/lock";
  const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return error(Fault::Io, "cannot open " + lockPath);
  // LOCK_NB makes a second publisher of the same program and bench fail at once instead of
  // waiting. Both would use the same folder and the same client id. The lock lasts until the
  // destructor closes lockFd_.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return error(Fault::Io, "another " + program + " already publishes as bench \"" + o.bench + "\" (" + lockPath +
                                " is locked); give this one another --bench");
  }
  std::unique_ptr<Publisher> p(new Publisher(o, program, std::move(say), fd, folder));
  // The worker starts only after construction, so it never sees a half-built object.
  p->start();
  return p;
}

Publisher::Publisher(const TelemetryOptions& o, const std::string& program, Say say, int lockFd, std::string folder)
    : options_(o), program_(program), say_(std::move(say)), lockFd_(lockFd), folder_(std::move(folder)) {
  // Messages published while disconnected are buffered, up to bufferedMessages, in the persistence
  // folder and restored on the next run. With delete_oldest off, a full buffer refuses new
  // messages instead of dropping old ones.
  const auto create = mqtt::create_options_builder()
                          .mqtt_version(MQTTVERSION_3_1_1)
                          .send_while_disconnected(true, true)
                          .max_buffered_messages(o.bufferedMessages)
                          .delete_oldest_messages(false)
                          .restore_messages(true)
                          .finalize();
  // "kestrav-log-bench7": the program's name without its "kestrav-".
  const std::string shortName = program.rfind("kestrav-", 0) == 0 ? program.substr(8) : program;
  // The client id is "kestrav-" plus the name without its prefix plus the bench; a name without
  // the prefix is used whole.
  client_ = std::make_unique<mqtt::async_client>(o.broker->serverUri(), "kestrav-" + shortName + "-" + o.bench, create,
                                                 folder_);
  callbacks_ = std::make_unique<Callbacks>(*this);
  listener_ = std::make_unique<DeliveryListener>(*this);
  // The handlers one by one rather than set_callback(): that one holds the
  // client's lock while it takes Paho C's, the reverse of the order in
  // which Paho's threads take them as they call back.
  client_->set_connected_handler([this](const std::string&) { onConnected(); });
  client_->set_connection_lost_handler([this](const std::string& cause) { onConnectionLost(cause); });
  // Only an "online" on homeassistant/status matters. It sets discoveryDue_, and the worker
  // resends the configs once connected with a described stack.
  client_->set_message_callback([this](mqtt::const_message_ptr msg) {
    // Home Assistant announces its (re)start: it needs the configs again.
    if (msg->get_topic() == "homeassistant/status" && msg->to_string() == "online") {
      std::lock_guard lock(mu_);
      discoveryDue_ = true;
      wake_.notify_all();
    }
  });
}

void Publisher::drop(std::shared_ptr<mqtt::token> token) {
  // Paho finishes a token on its own threads while it holds Paho C's
  // client mutex, and counts the token's owners with atomics inside its
  // library, where ThreadSanitizer cannot see them. Taking that mutex once
  // (MQTTAsync_isConnected does) just before our reference goes orders
  // Paho's last touch of a finished token before its end, should ours be
  // the last reference. Only a token finished in the instant between the
  // two calls escapes that order; nothing of it is unsafe, the sanitizer
  // just cannot prove it.
  (void)client_->is_connected();
  token.reset();
}

void Publisher::disconnect() {
  try {
    // When not connected there is nothing to do. Paho exceptions are swallowed so finish and the
    // destructor can always go on.
    if (!client_->is_connected()) return;
    mqtt::token_ptr token = client_->disconnect();
    token->wait_for(std::chrono::seconds(2));
    drop(std::move(token));
  } catch (const mqtt::exception&) {
  }
}

Publisher::~Publisher() {
  {
    // The worker is stopped and joined before disconnecting, so nothing publishes during the
    // disconnect. Callbacks are disabled before the client goes, because the handlers capture
    // this.
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  disconnect();
  client_->disable_callbacks();
  client_.reset();
  ::close(lockFd_);
}

void Publisher::start() {
  worker_ = std::thread([this] { run(); });
}

void Publisher::connect(std::unique_lock<std::mutex>& lock) {
  // clean_session false keeps the broker's session for this client id across connects. Paho
  // reconnects on its own every 1 to 8 s. The retained will makes the broker set status to
  // "offline" if the link dies without a disconnect.
  auto builder = mqtt::connect_options_builder()
                     .mqtt_version(MQTTVERSION_3_1_1)
                     .clean_session(false)
                     .automatic_reconnect(std::chrono::seconds(1), kLongestRetry)
                     .keep_alive_interval(std::chrono::seconds(10))
                     .connect_timeout(std::chrono::seconds(5))
                     .will(mqtt::message(topic("status"), "offline", 1, true));
  if (!options_.broker->user.empty()) builder.user_name(options_.broker->user);
  if (!options_.password.empty()) builder.password(options_.password);
  if (options_.broker->tls) {
    // No error handler: Paho C++ 1.2.0 hands OpenSSL a pointer to the
    // options object it was set on, and the options are copied on their way
    // into the client, which leaves that pointer dangling.
    auto ssl = mqtt::ssl_options_builder().enable_server_cert_auth(true).verify(true);
    if (!options_.caFile.empty()) ssl.trust_store(options_.caFile);
    builder.ssl(ssl.finalize());
  }
  // connecting_ is set before the lock is released, so run does not start a second connect. The
  // outcome comes back through Callbacks or the exception below.
  connecting_ = true;
  const auto connectOptions = builder.finalize();
  lock.unlock();
  std::string failure;
  try {
    drop(client_->connect(connectOptions, nullptr, *callbacks_));
  } catch (const mqtt::exception& e) {
    failure = e.what();
  }
  lock.lock();
  // A connect that throws at once is retried by run after retryDelay_, without the doubling that
  // onConnectFailed applies.
  if (!failure.empty()) {
    connecting_ = false;
    lastError_ = "MQTT: " + failure;
    nextConnectTry_ = SteadyClock::now() + retryDelay_;
  }
}

void Publisher::onConnected() {
  std::lock_guard lock(mu_);
  // The outage message is said only once per outage, and this one names its end.
  if (outageTold_ && say_) say_("MQTT: " + options_.broker->shown() + " answers again");
  connected_ = true;
  justConnected_ = true;
  connecting_ = false;
  everConnected_ = true;
  outageTold_ = false;
  // Success resets the back-off to its 1 s start.
  retryDelay_ = std::chrono::seconds(1);
  lastError_.clear();
  wake_.notify_all();
}

void Publisher::onConnectionLost(const std::string& cause) {
  std::lock_guard lock(mu_);
  connected_ = false;
  // lostAt_ is the wall-clock moment the next reconnect's resend reaches back from, through
  // recent_.
  lostAt_ = std::chrono::system_clock::now();
  lostSinceConnect_ = true;
  lastError_ = "MQTT: lost " + options_.broker->shown() + (cause.empty() ? "" : " (" + cause + ")");
  if (!outageTold_ && say_)
    say_(lastError_ + "; going on, and sending what it missed when it answers again");
  outageTold_ = true;
}

void Publisher::onConnectFailed(const std::string& reason) {
  std::lock_guard lock(mu_);
  connecting_ = false;
  connectFailure_ = reason;
  nextConnectTry_ = SteadyClock::now() + retryDelay_;
  // The back-off doubles with each failure, 1, 2, 4, 8 s, and then stays at kLongestRetry.
  retryDelay_ = std::min(retryDelay_ * 2, std::chrono::seconds(kLongestRetry));
  wake_.notify_all();
}

void Publisher::tellConnectFailure(std::unique_lock<std::mutex>& lock) {
  // The reason is taken and cleared so each failure is handled once. After the first report of an
  // outage, later failures stay silent.
  const std::string reason = std::move(connectFailure_);
  connectFailure_.clear();
  if (outageTold_) return;
  const BrokerAddress& b = *options_.broker;
  // The probe can take half a second per address, so it runs without the lock.
  lock.unlock();
  // Over TLS, a TCP port that accepts connections means the handshake failed, not the network.
  const bool handshakeFailed = b.tls && tcpAnswers(b.host, b.port);
  lock.lock();
  if (handshakeFailed)
    lastError_ = "MQTT: " + b.shown() + " answers but its TLS certificate is refused (it does not verify against " +
                 (options_.caFile.empty() ? std::string("the system's CAs") : options_.caFile) +
                 ", or names another host)";
  else
    lastError_ = "MQTT: cannot reach " + b.shown() + " (" + reason + ")";
  if (say_) say_(lastError_ + "; going on, and sending what it missed when it answers");
  outageTold_ = true;
}

void Publisher::finished(std::uint64_t key, bool completed) {
  std::lock_guard lock(mu_);
  const auto it = inFlight_.find(key);
  // A key no longer in inFlight_ has already been settled, so its outcome is ignored.
  if (it == inFlight_.end()) return;
  const Pending p = std::move(it->second);
  inFlight_.erase(it);
  if (completed) {
    // Acknowledged samples of the current run join ackedAbove_, and ackedUpTo_ advances over the
    // contiguous stretch. Example: ackedUpTo_ is 4 and 6 is acked first. 6 waits in the set; when
    // 5 arrives, both are taken and ackedUpTo_ becomes 6.
    if (p.seq > 0 && p.run == run_) {
      ackedAbove_.insert(p.seq);
      while (!ackedAbove_.empty() && *ackedAbove_.begin() <= ackedUpTo_ + 1) {
        ackedUpTo_ = std::max(ackedUpTo_, *ackedAbove_.begin());
        ackedAbove_.erase(ackedAbove_.begin());
      }
    }
  } else if (p.seq > 0) {
    if (p.run == run_) resendNeeded(p.seq);
  } else {
    retry_.push_back(p);
  }
  wake_.notify_all();
}

void Publisher::resendNeeded(long long seq) {
  // Keeps the lowest sequence number wanted; 0 means none.
  resendWanted_ = resendWanted_ == 0 ? seq : std::min(resendWanted_, seq);
}

bool Publisher::publishNow(const Pending& p, std::unique_lock<std::mutex>& lock) {
  const std::uint64_t key = ++nextKey_;
  // The key is registered before publishing, because the delivery listener may look it up before
  // publish returns.
  inFlight_.emplace(key, p);
  auto message = mqtt::make_message(p.topic, p.payload, p.qos, p.retained);
  // Paho may finish a publish on its own thread at once, and that thread
  // takes this lock.
  lock.unlock();
  int failure = 0;
  try {
    drop(client_->publish(message, reinterpret_cast<void*>(static_cast<std::uintptr_t>(key)), *listener_));
  } catch (const mqtt::exception& e) {
    // An exception with code 0 is stored as -1 so that failure stays non-zero.
    failure = e.get_return_code() == 0 ? -1 : e.get_return_code();
  }
  lock.lock();
  if (failure == 0) return true;
  // publishNow returns false only when publish threw. The message is then already passed to
  // resendNeeded or retry_.
  inFlight_.erase(key);
  if (failure == kBufferFullCode) noteBufferFull();
  if (p.seq > 0)
    resendNeeded(p.seq);
  else
    retry_.push_back(p);
  return false;
}

void Publisher::noteBufferFull() {
  // This is said once per Publisher. The event itself goes out on the next connect.
  if (bufferFullTold_) return;
  bufferFullTold_ = true;
  bufferFullEventDue_ = true;
  if (say_)
    say_("MQTT: " + std::to_string(options_.bufferedMessages) +
         " messages wait for the broker and the buffer is full; the journal is sent again when it answers");
}

void Publisher::describe(const StackDescription& s) {
  std::lock_guard lock(mu_);
  // The meta message is queued now and kept in stack_ so it can be republished after every
  // connect. Discovery is due only when it is enabled.
  stack_ = s;
  addresses_ = s.addresses;
  queue_.push_back({topic("meta"), metaPayload(s).dump(), 1, true, 0, {}});
  discoveryDue_ = options_.discovery;
  wake_.notify_all();
}

void Publisher::boardReadings(const BoardReadings& b) {
  std::lock_guard lock(mu_);
  // Only the newest reading per board is kept. A reading overwritten before publishDueBoards sends
  // it is never sent.
  boards_[b.board].newest = b;
}

void Publisher::sample(const std::string& journalPath, int boards, const std::vector<std::string>& fields) {
  std::lock_guard lock(mu_);
  if (journalPath != journalPath_) {
    // A new datalog: its journal numbers its samples from 1 again.
    journalPath_ = journalPath;
    run_ = fileName(journalPath);
    journalBoards_ = boards;
    header_ = datalog::journalHeader(boards);
    // Acknowledgement and resend state belong to one journal, so they start afresh and old
    // sequence numbers cannot mix in.
    ackedUpTo_ = 0;
    ackedAbove_.clear();
    recent_.clear();
    resend_.reset();
    resendWanted_ = 0;
  }
  const nlohmann::json payload = samplePayload(run_, header_, fields, addresses_);
  // seq is the sample's journal number, taken from the payload, or 0 if there is none.
  Pending p{topic("sample"), payload.dump(), 1, false, payload.value("seq", 0LL), run_};
  lastJournaled_ = std::max(lastJournaled_, p.seq);
  const auto now = std::chrono::system_clock::now();
  // Send times are kept for 4 × kResendBeforeLoss, long enough for run to find the first sample
  // sent within kResendBeforeLoss before a loss.
  recent_.emplace_back(now, p.seq);
  while (!recent_.empty() && recent_.front().first < now - 4 * kResendBeforeLoss) recent_.pop_front();
  queue_.push_back(std::move(p));
  wake_.notify_all();
}

void Publisher::event(const std::string& type, nlohmann::json detail) {
  std::lock_guard lock(mu_);
  queue_.push_back(
      {topic("event"), eventPayload(std::chrono::system_clock::now(), type, std::move(detail)).dump(), 1, false, 0, {}});
  wake_.notify_all();
}

void Publisher::finish(const std::string& why, int status) {
  // The ended event and the retained offline status go through the queue like any other message.
  event("ended", {{"why", why}, {"exit_status", status}});
  std::unique_lock lock(mu_);
  queue_.push_back({topic("status"), "offline", 1, true, 0, {}});
  wake_.notify_all();
  // Connected, the broker's acknowledgements come within moments; away, what
  // Paho holds stays in its persistence folder for the next run.
  const auto deadline = SteadyClock::now() + (connected_ ? std::chrono::seconds(3) : std::chrono::milliseconds(300));
  // Waits until the worker has drained the queue and every publish has settled, or until the
  // deadline: 3 s when connected, 300 ms otherwise.
  wake_.wait_until(lock, deadline, [this] { return queue_.empty() && inFlight_.empty(); });
  stop_ = true;
  lock.unlock();
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  disconnect();
}

std::string Publisher::stateText() const {
  std::lock_guard lock(mu_);
  // Connected wins. Otherwise pending messages read as buffering once a connect has succeeded or
  // failed; then the last error shows; else it is still connecting.
  if (connected_) return "MQTT connected";
  const std::size_t waiting = inFlight_.size() + queue_.size();
  if (waiting > 0 && (everConnected_ || !lastError_.empty())) return "MQTT buffering " + std::to_string(waiting);
  if (!lastError_.empty()) return lastError_;
  return "MQTT connecting";
}

// With bufferedMessages at 60 the limit is 30; at 1000 it is capped at 100; it is never below 1.
int Publisher::inFlightLimit() const { return std::min(kMostInFlight, std::max(1, options_.bufferedMessages / 2)); }

void Publisher::startResend(long long fromSeq) {
  // With no journal yet, or a start past the last sample journaled, there is nothing to resend.
  if (journalPath_.empty() || fromSeq > lastJournaled_) return;
  // A new reader replaces any resend under way. Its range ends at the last sample journaled now,
  // not at later ones.
  resend_ = std::make_unique<JournalReader>(journalPath_);
  resendFrom_ = std::max(1LL, fromSeq);
  resendTo_ = lastJournaled_;
}

void Publisher::pumpResend(std::unique_lock<std::mutex>& lock) {
  // The journal is read in pieces while inFlight_ has room. Reading happens unlocked, so a new run
  // may replace the reader meanwhile.
  while (resend_ && connected_ && !stop_ && static_cast<int>(inFlight_.size()) < inFlightLimit()) {
    JournalReader* reader = resend_.get();
    const long long from = resendFrom_;
    lock.unlock();
    const std::vector<JournalLine> lines = reader->next(from, kResendPiece);
    lock.lock();
    if (resend_.get() != reader) continue;  // a new run replaced it meanwhile
    bool done = lines.empty();
    for (const JournalLine& line : lines) {
      if (line.seq > resendTo_) {
        done = true;
        break;
      }
      // Uses the journal's own header when it has one, otherwise the current header.
      const std::vector<std::string>& header = reader->header().empty() ? header_ : reader->header();
      Pending p{topic("sample"), samplePayload(run_, header, line.fields, addresses_).dump(), 1, false, line.seq, run_};
      if (!publishNow(p, lock)) {
        done = true;
        break;
      }
    }
    // The resend ends at resendTo_, at an empty piece, or at the first failed publish, whose seq
    // resendNeeded has already recorded.
    if (done) resend_.reset();
  }
}

void Publisher::publishDueBoards(std::unique_lock<std::mutex>& lock) {
  const auto now = SteadyClock::now();
  for (auto& [board, slot] : boards_) {
    // A board goes out only with a reading newer than its last send, and at least kBoardInterval
    // after that send.
    if (!slot.newest || now - slot.lastSent < kBoardInterval) continue;
    // These use QoS 0 and are retained: the broker keeps the latest per board, and a lost one is
    // replaced by the next.
    Pending p{topic("board/" + std::to_string(board)), boardPayload(*slot.newest).dump(), 0, true, 0, {}};
    slot.newest.reset();
    slot.lastSent = now;
    publishNow(p, lock);
  }
}

void Publisher::subscribeHomeAssistant(std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  try {
    // A failed subscribe is ignored; discovery is still published.
    drop(client_->subscribe("homeassistant/status", 1));
  } catch (const mqtt::exception&) {
  }
  lock.lock();
}

void Publisher::run() {
  std::unique_lock lock(mu_);
  // The first connect is tried at once.
  connect(lock);
  while (!stop_) {
    if (!connectFailure_.empty()) tellConnectFailure(lock);
    // After the first success, Paho's automatic reconnect owns reconnecting, so run calls connect
    // only before then.
    if (!connected_ && !connecting_ && !everConnected_ && SteadyClock::now() >= nextConnectTry_) connect(lock);
    if (justConnected_) {
      justConnected_ = false;
      // After each connect, status, meta, discovery and any buffer-full event go out ahead of the
      // queued data.
      publishNow({topic("status"), "online", 1, true, 0, {}}, lock);
      if (stack_) publishNow({topic("meta"), metaPayload(*stack_).dump(), 1, true, 0, {}}, lock);
      if (options_.discovery) {
        subscribeHomeAssistant(lock);
        discoveryDue_ = true;
      }
      if (bufferFullEventDue_) {
        bufferFullEventDue_ = false;
        publishNow({topic("event"),
                    eventPayload(std::chrono::system_clock::now(), "buffer-full",
                                 {{"buffered_messages", options_.bufferedMessages}})
                        .dump(),
                    1, false, 0, {}}, lock);
      }
      // The journal again from after the last acknowledged sample, and from
      // 30 s before the loss: a broker killed outright forgets what it
      // acknowledged but had not written down.
      long long from = ackedUpTo_ + 1;
      if (lostSinceConnect_) {
        // recent_ runs oldest first, so the first entry at or after lostAt_ minus
        // kResendBeforeLoss is the earliest sample that may have been lost.
        for (const auto& [when, seq] : recent_)
          if (when >= lostAt_ - kResendBeforeLoss) {
            from = std::min(from, seq);
            break;
          }
        lostSinceConnect_ = false;
      }
      // Failures recorded while away can reach back further still.
      if (resendWanted_ > 0) from = std::min(from, resendWanted_);
      resendWanted_ = 0;
      startResend(from);
    }
    // What Paho did not complete or had no room for goes again once it has.
    if (connected_ && !retry_.empty() && static_cast<int>(inFlight_.size()) < inFlightLimit()) {
      // retry_ is pushed to the front from its back, so it ends up ahead of the queue in its
      // original order.
      while (!retry_.empty()) {
        queue_.push_front(std::move(retry_.back()));
        retry_.pop_back();
      }
    }
    if (connected_ && discoveryDue_ && stack_) {
      discoveryDue_ = false;
      const std::vector<std::string> addresses = stack_->addresses;
      // Board numbers in discovery count from 1.
      for (std::size_t b = 0; b < addresses.size(); ++b)
        for (const auto& [t, payload] : discoveryConfigs(options_.bench, static_cast<int>(b) + 1, addresses[b]))
          publishNow({t, payload, 1, true, 0, {}}, lock);
    }
    // Queued messages go to Paho even while disconnected; send_while_disconnected buffers them.
    while (!queue_.empty()) {
      Pending p = std::move(queue_.front());
      queue_.pop_front();
      publishNow(p, lock);
    }
    // A failure recorded while connected starts a new resend only once the current one has ended.
    if (connected_ && resendWanted_ > 0 && !resend_) {
      startResend(resendWanted_);
      resendWanted_ = 0;
    }
    publishDueBoards(lock);
    pumpResend(lock);
    wake_.notify_all();  // finish() waits for the queue to empty
    // The worker wakes on any notify, or after 100 ms, so the board throttle and connect retry are
    // checked at least that often.
    wake_.wait_for(lock, std::chrono::milliseconds(100));
  }
}

}  // namespace kestrav::telemetry
