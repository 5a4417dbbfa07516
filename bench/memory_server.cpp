// An HTTP server on the loopback that answers every GET at once from memory
// with the same 1 KB body, on kept connections, so that a client's own cost
// shows (the simulator's Python time would hide it). Prints its port, then
// serves until it is ended.
//   memory_server

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::string Response()
{
    std::string body;
    for (int i = 0; body.size() < 1024; ++i)
        body += char('a' + i % 26);
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size())
        + "\r\n\r\n" + body;
}

void Serve(int connection, const std::string& response)
{
    const int on = 1;
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t length = read(connection, buffer, sizeof buffer);
        if (length <= 0)
            break;
        pending.append(buffer, std::size_t(length));
        for (std::size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos;) {
            pending.erase(0, end + 4);
            if (write(connection, response.data(), response.size()) != ssize_t(response.size()))
                break;
        }
    }
    close(connection);
}

}  // namespace

int main()
{
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (server < 0 || bind(server, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(server, 16) != 0
        || getsockname(server, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror("memory_server");
        return 1;
    }
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    const std::string response = Response();
    for (;;) {
        const int connection = accept(server, nullptr, nullptr);
        if (connection >= 0)
            std::thread(Serve, connection, std::cref(response)).detach();
    }
}
