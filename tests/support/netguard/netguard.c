/* Preloaded into every test process. Tests may only talk to fakes on loopback: a connection
 * (or a name lookup) that would leave the machine is refused and reported, and the test
 * process stops with a failure so the offending test cannot pass by accident. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static int is_loopback(const struct sockaddr *addr)
{
    if (!addr)
        return 1;
    if (addr->sa_family == AF_INET) {
        const struct sockaddr_in *in = (const struct sockaddr_in *)addr;
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (addr->sa_family == AF_INET6) {
        const struct sockaddr_in6 *in6 = (const struct sockaddr_in6 *)addr;
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr))
            return 1;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
            return in6->sin6_addr.s6_addr[12] == 127;
        return 0;
    }
    return 1; /* unix sockets (D-Bus, X11) and netlink stay local */
}

static void report(const char *what)
{
    fprintf(stderr, "NETWORK GUARD: blocked %s outside loopback\n", what);
    fflush(stderr);
    if (!getenv("QUILLOMERE_NETGUARD_NO_EXIT"))
        _exit(98);
}

int connect(int fd, const struct sockaddr *addr, socklen_t len)
{
    static int (*real_connect)(int, const struct sockaddr *, socklen_t);
    if (!real_connect)
        real_connect = (int (*)(int, const struct sockaddr *, socklen_t))dlsym(RTLD_NEXT, "connect");
    if (!is_loopback(addr)) {
        char text[INET6_ADDRSTRLEN + 32] = "connection";
        char host[INET6_ADDRSTRLEN] = "";
        if (addr->sa_family == AF_INET)
            inet_ntop(AF_INET, &((const struct sockaddr_in *)addr)->sin_addr, host, sizeof host);
        else if (addr->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &((const struct sockaddr_in6 *)addr)->sin6_addr, host, sizeof host);
        snprintf(text, sizeof text, "connection to %s", host);
        report(text);
        errno = ENETUNREACH;
        return -1;
    }
    return real_connect(fd, addr, len);
}

ssize_t sendto(int fd, const void *buf, size_t n, int flags, const struct sockaddr *addr, socklen_t len)
{
    static ssize_t (*real_sendto)(int, const void *, size_t, int, const struct sockaddr *, socklen_t);
    if (!real_sendto)
        real_sendto = (ssize_t(*)(int, const void *, size_t, int, const struct sockaddr *, socklen_t))dlsym(RTLD_NEXT, "sendto");
    if (addr && !is_loopback(addr)) {
        report("datagram");
        errno = ENETUNREACH;
        return -1;
    }
    return real_sendto(fd, buf, n, flags, addr, len);
}

static int is_local_name(const char *node)
{
    struct in6_addr a6;
    struct in_addr a4;
    if (!node)
        return 1;
    if (inet_pton(AF_INET, node, &a4) == 1)
        return (ntohl(a4.s_addr) >> 24) == 127;
    if (inet_pton(AF_INET6, node, &a6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&a6);
    return strcmp(node, "localhost") == 0 || strcmp(node, "localhost.localdomain") == 0;
}

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    static int (*real_getaddrinfo)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    if (!real_getaddrinfo)
        real_getaddrinfo = (int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **))dlsym(RTLD_NEXT, "getaddrinfo");
    if (!is_local_name(node)) {
        char text[300];
        snprintf(text, sizeof text, "name lookup of %.250s", node);
        report(text);
        return EAI_NONAME;
    }
    return real_getaddrinfo(node, service, hints, res);
}
