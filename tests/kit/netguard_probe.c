/* Child process of tst_netguard: makes one network call under the preloaded guard and reports
 * through its exit status: 0 the call went through, 10 the guard refused it (only seen with
 * QUILLOMERE_NETGUARD_NO_EXIT; otherwise the guard ends the process with 98), 4 any other
 * outcome, 3 the guard is not loaded (then nothing is attempted), 2 bad usage.
 *
 *   netguard_probe connect|udp|sendmsg <ip>    (a loopback <ip> gets a local listener to reach)
 *   netguard_probe resolve|gethostbyname|res_query <name>
 *   netguard_probe reverse <ip> */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

/* The parent process sees nothing but these numbers, so they must stay in step with what it
   expects. */
enum { PROBE_WENT_THROUGH = 0, PROBE_USAGE = 2, PROBE_NO_GUARD = 3, PROBE_OTHER = 4, PROBE_REFUSED = 10 };

static socklen_t parse_address(const char *text, struct sockaddr_storage *out, int port)
{
    memset(out, 0, sizeof *out);
    struct sockaddr_in *in4 = (struct sockaddr_in *)out;
    struct sockaddr_in6 *in6 = (struct sockaddr_in6 *)out;
    if (inet_pton(AF_INET, text, &in4->sin_addr) == 1) {
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        return sizeof *in4;
    }
    if (inet_pton(AF_INET6, text, &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        return sizeof *in6;
    }
    return 0;
}

/* Compares text and not addresses, so a long spelling such as 0:0:0:0:0:0:0:1 is not recognised. */
static int is_loopback_text(const char *text)
{
    return strncmp(text, "127.", 4) == 0 || strcmp(text, "::1") == 0 || strncmp(text, "::ffff:127.", 11) == 0;
}

/* A listener on the loopback address `text` (the IPv4 part of a mapped address); its port, or 0. */
static int listen_on(const char *text)
{
    const char *v4 = strncmp(text, "::ffff:", 7) == 0 ? text + 7 : text;
    struct sockaddr_storage addr;
    /* Port 0 lets the system choose a free port; getsockname below finds out which. */
    socklen_t len = parse_address(v4, &addr, 0);
    int fd = socket(addr.ss_family, SOCK_STREAM, 0);
    if (!len || fd < 0 || bind(fd, (struct sockaddr *)&addr, len) != 0 || listen(fd, 1) != 0)
        return 0;
    if (getsockname(fd, (struct sockaddr *)&addr, &len) != 0)
        return 0;
    /* The socket is left open on purpose: the caller's connect needs the listener, and the end of
       the process closes it. No accept is needed, since the system completes the connection from
       the backlog. */
    return ntohs(addr.ss_family == AF_INET ? ((struct sockaddr_in *)&addr)->sin_port
                                           : ((struct sockaddr_in6 *)&addr)->sin6_port);
}

/* connect gives 0 and the send calls a byte count, so any result from 0 up is a success. Call it
   directly after the network call, before anything else can change errno. */
static int by_errno(int result)
{
    if (result >= 0)
        return PROBE_WENT_THROUGH;
    return errno == ENETUNREACH ? PROBE_REFUSED : PROBE_OTHER;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return PROBE_USAGE;
    /* Searches the libraries loaded into the process, a preloaded one included. It has to come
       before the first network call, so that nothing goes out unguarded. */
    if (!dlsym(RTLD_DEFAULT, "quillomere_netguard_loaded"))
        return PROBE_NO_GUARD;
    const char *action = argv[1];
    const char *arg = argv[2];

    if (!strcmp(action, "connect") || !strcmp(action, "udp") || !strcmp(action, "sendmsg")) {
        const int stream = !strcmp(action, "connect");
        int port = 80;
        /* The listener is started only for a loopback connect; datagrams need no receiver to be
           sent and keep port 80. */
        if (stream && is_loopback_text(arg) && !(port = listen_on(arg)))
            return PROBE_OTHER;
        struct sockaddr_storage addr;
        const socklen_t len = parse_address(arg, &addr, port);
        if (!len)
            return PROBE_USAGE;
        const int fd = socket(addr.ss_family, stream ? SOCK_STREAM : SOCK_DGRAM, 0);
        if (fd < 0)
            return PROBE_OTHER;
        if (stream)
            return by_errno(connect(fd, (struct sockaddr *)&addr, len));
        char byte = 0;
        if (!strcmp(action, "udp"))
            return by_errno((int)sendto(fd, &byte, 1, 0, (struct sockaddr *)&addr, len));
        struct iovec iov = {&byte, 1};
        struct msghdr msg = {0};
        msg.msg_name = &addr;
        msg.msg_namelen = len;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        return by_errno((int)sendmsg(fd, &msg, 0));
    }
    if (!strcmp(action, "resolve")) {
        struct addrinfo *res = NULL;
        const int rc = getaddrinfo(arg, "80", NULL, &res);
        if (rc == 0)
            freeaddrinfo(res);
        return rc == 0 ? PROBE_WENT_THROUGH : rc == EAI_NONAME ? PROBE_REFUSED : PROBE_OTHER;
    }
    /* The resolver calls report through h_errno, so by_errno can't judge them. */
    if (!strcmp(action, "gethostbyname"))
        return gethostbyname(arg) ? PROBE_WENT_THROUGH : h_errno == HOST_NOT_FOUND ? PROBE_REFUSED : PROBE_OTHER;
    if (!strcmp(action, "res_query")) {
        unsigned char answer[512];
        return res_query(arg, C_IN, T_A, answer, sizeof answer) >= 0 ? PROBE_WENT_THROUGH
            : h_errno == HOST_NOT_FOUND                                ? PROBE_REFUSED
                                                                       : PROBE_OTHER;
    }
    if (!strcmp(action, "reverse")) {
        struct sockaddr_storage addr;
        const socklen_t len = parse_address(arg, &addr, 0);
        char host[NI_MAXHOST];
        if (!len)
            return PROBE_USAGE;
        /* Without NI_NAMEREQD the call would succeed with the numeric address when no name is
           found, and a refused lookup would look as if it had gone through. */
        const int rc = getnameinfo((struct sockaddr *)&addr, len, host, sizeof host, NULL, 0, NI_NAMEREQD);
        return rc == 0 ? PROBE_WENT_THROUGH : rc == EAI_NONAME ? PROBE_REFUSED : PROBE_OTHER;
    }
    return PROBE_USAGE;
}
