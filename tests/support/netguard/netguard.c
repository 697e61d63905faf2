/* Preloaded into every test process. Tests may only talk to fakes on loopback: a connection,
 * datagram or name lookup that would leave the machine is refused and reported, and the test
 * process stops with exit status 98 so the offending test cannot pass by accident.
 * With QUILLOMERE_NETGUARD_NO_EXIT set, the call fails instead (ENETUNREACH, or "host not
 * found" for lookups) and the process goes on; the guard's own test uses that.
 *
 * Interposition sees only calls that go through the dynamic linker. Qt's QDnsLookup reaches
 * the resolver through dlsym() on libresolv, which no preload can intercept, so tests must not
 * use it (names are resolved over DNS-over-HTTPS, against fakes, in this project). */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

/* Lets a test check that the guard is in its process before it tries anything. */
__attribute__((visibility("default"))) const int quillomere_netguard_loaded = 1;

/* The next definition of `name` (libc's), looked up once. */
#define REAL(name) \
    static __typeof__(&name) real_##name; \
    if (!real_##name) \
        real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

static int is_loopback_ipv6(const struct in6_addr *a)
{
    if (IN6_IS_ADDR_LOOPBACK(a))
        return 1;
    return IN6_IS_ADDR_V4MAPPED(a) && a->s6_addr[12] == 127;
}

static int is_loopback(const struct sockaddr *addr)
{
    if (!addr)
        return 1;
    if (addr->sa_family == AF_INET) {
        const struct sockaddr_in *in = (const struct sockaddr_in *)addr;
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (addr->sa_family == AF_INET6)
        return is_loopback_ipv6(&((const struct sockaddr_in6 *)addr)->sin6_addr);
    return 1; /* unix sockets (D-Bus, X11), netlink and AF_UNSPEC (disconnect) stay local */
}

static void report(const char *what)
{
    fprintf(stderr, "NETWORK GUARD: blocked %s outside loopback\n", what);
    fflush(stderr);
    if (!getenv("QUILLOMERE_NETGUARD_NO_EXIT"))
        _exit(98);
}

static void report_address(const char *kind, const struct sockaddr *addr)
{
    char host[INET6_ADDRSTRLEN] = "?";
    char text[INET6_ADDRSTRLEN + 64];
    if (addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &((const struct sockaddr_in *)addr)->sin_addr, host, sizeof host);
    else if (addr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &((const struct sockaddr_in6 *)addr)->sin6_addr, host, sizeof host);
    snprintf(text, sizeof text, "%s %s", kind, host);
    report(text);
}

static void report_name(const char *kind, const char *name)
{
    char text[320];
    snprintf(text, sizeof text, "%s %.250s", kind, name ? name : "(null)");
    report(text);
}

/* Only names the hosts file answers: anything else (even "localhost." with its final dot,
 * or "localhost.localdomain" where the hosts file lacks it) falls through to DNS. */
static int is_local_name(const char *node)
{
    struct in6_addr a6;
    struct in_addr a4;
    if (!node)
        return 1;
    if (inet_pton(AF_INET, node, &a4) == 1)
        return (ntohl(a4.s_addr) >> 24) == 127;
    if (inet_pton(AF_INET6, node, &a6) == 1)
        return is_loopback_ipv6(&a6);
    return strcasecmp(node, "localhost") == 0;
}

/* ---- connections and datagrams ---- */

int connect(int fd, const struct sockaddr *addr, socklen_t len)
{
    REAL(connect);
    if (!is_loopback(addr)) {
        report_address("connection to", addr);
        errno = ENETUNREACH;
        return -1;
    }
    return real_connect(fd, addr, len);
}

ssize_t sendto(int fd, const void *buf, size_t n, int flags, const struct sockaddr *addr, socklen_t len)
{
    REAL(sendto);
    if (addr && !is_loopback(addr)) {
        report_address("datagram to", addr);
        errno = ENETUNREACH;
        return -1;
    }
    return real_sendto(fd, buf, n, flags, addr, len);
}

ssize_t sendmsg(int fd, const struct msghdr *msg, int flags)
{
    REAL(sendmsg);
    if (msg && msg->msg_name && !is_loopback((const struct sockaddr *)msg->msg_name)) {
        report_address("message to", (const struct sockaddr *)msg->msg_name);
        errno = ENETUNREACH;
        return -1;
    }
    return real_sendmsg(fd, msg, flags);
}

int sendmmsg(int fd, struct mmsghdr *msgs, unsigned int count, int flags)
{
    REAL(sendmmsg);
    for (unsigned int i = 0; msgs && i < count; ++i) {
        const void *name = msgs[i].msg_hdr.msg_name;
        if (name && !is_loopback((const struct sockaddr *)name)) {
            report_address("message to", (const struct sockaddr *)name);
            errno = ENETUNREACH;
            return -1;
        }
    }
    return real_sendmmsg(fd, msgs, count, flags);
}

/* ---- name lookups ---- */

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    REAL(getaddrinfo);
    if (!is_local_name(node)) {
        report_name("name lookup of", node);
        return EAI_NONAME;
    }
    return real_getaddrinfo(node, service, hints, res);
}

int getaddrinfo_a(int mode, struct gaicb *list[], int count, struct sigevent *sevp)
{
    REAL(getaddrinfo_a);
    for (int i = 0; list && i < count; ++i) {
        if (list[i] && !is_local_name(list[i]->ar_name)) {
            report_name("name lookup of", list[i]->ar_name);
            return EAI_NONAME;
        }
    }
    return real_getaddrinfo_a(mode, list, count, sevp);
}

int getnameinfo(const struct sockaddr *addr, socklen_t len, char *host, socklen_t hostlen,
                char *serv, socklen_t servlen, int flags)
{
    REAL(getnameinfo);
    /* Turning a non-loopback address into a name asks a DNS server. */
    if (host && hostlen && !(flags & NI_NUMERICHOST) && !is_loopback(addr)) {
        report_address("reverse lookup of", addr);
        return EAI_NONAME;
    }
    return real_getnameinfo(addr, len, host, hostlen, serv, servlen, flags);
}

struct hostent *gethostbyname(const char *name)
{
    REAL(gethostbyname);
    if (!is_local_name(name)) {
        report_name("name lookup of", name);
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return real_gethostbyname(name);
}

struct hostent *gethostbyname2(const char *name, int af)
{
    REAL(gethostbyname2);
    if (!is_local_name(name)) {
        report_name("name lookup of", name);
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return real_gethostbyname2(name, af);
}

int gethostbyname_r(const char *name, struct hostent *ret, char *buf, size_t buflen,
                    struct hostent **result, int *herr)
{
    REAL(gethostbyname_r);
    if (!is_local_name(name)) {
        report_name("name lookup of", name);
        if (result)
            *result = NULL;
        if (herr)
            *herr = HOST_NOT_FOUND;
        return ENOENT;
    }
    return real_gethostbyname_r(name, ret, buf, buflen, result, herr);
}

int gethostbyname2_r(const char *name, int af, struct hostent *ret, char *buf, size_t buflen,
                     struct hostent **result, int *herr)
{
    REAL(gethostbyname2_r);
    if (!is_local_name(name)) {
        report_name("name lookup of", name);
        if (result)
            *result = NULL;
        if (herr)
            *herr = HOST_NOT_FOUND;
        return ENOENT;
    }
    return real_gethostbyname2_r(name, af, ret, buf, buflen, result, herr);
}

static int is_loopback_raw(const void *addr, socklen_t len, int type)
{
    if (type == AF_INET && len >= 4)
        return ((const unsigned char *)addr)[0] == 127;
    if (type == AF_INET6 && len >= 16)
        return is_loopback_ipv6((const struct in6_addr *)addr);
    return 0;
}

struct hostent *gethostbyaddr(const void *addr, socklen_t len, int type)
{
    REAL(gethostbyaddr);
    if (!is_loopback_raw(addr, len, type)) {
        report("reverse lookup");
        h_errno = HOST_NOT_FOUND;
        return NULL;
    }
    return real_gethostbyaddr(addr, len, type);
}

int gethostbyaddr_r(const void *addr, socklen_t len, int type, struct hostent *ret, char *buf,
                    size_t buflen, struct hostent **result, int *herr)
{
    REAL(gethostbyaddr_r);
    if (!is_loopback_raw(addr, len, type)) {
        report("reverse lookup");
        if (result)
            *result = NULL;
        if (herr)
            *herr = HOST_NOT_FOUND;
        return ENOENT;
    }
    return real_gethostbyaddr_r(addr, len, type, ret, buf, buflen, result, herr);
}

/* The resolver's own API sends DNS queries itself, over sockets connect() never sees.
 * glibc exports each call under two names (res_query and the older __res_query). <resolv.h>
 * is not included because it renames these functions with macros. */

static int refuse_query(const char *name)
{
    if (is_local_name(name))
        return 0;
    report_name("DNS query for", name);
    h_errno = HOST_NOT_FOUND;
    return 1;
}

/* `fn` is defined to check the name, then call libc's `real` (the old __res_* names are
 * compatibility versions that dlsym cannot find; the new names share their code). */
#define GUARD_QUERY(fn, real, params, name, args) \
    int fn params \
    { \
        static __typeof__(&fn) next; \
        if (refuse_query(name)) \
            return -1; \
        if (!next) \
            next = (__typeof__(&fn))dlsym(RTLD_NEXT, #real); \
        return next args; \
    }

#define QUERY_PARAMS (const char *dname, int cls, int type, unsigned char *answer, int anslen)
#define QUERY_ARGS (dname, cls, type, answer, anslen)
#define DOMAIN_PARAMS (const char *dname, const char *domain, int cls, int type, unsigned char *answer, int anslen)
#define DOMAIN_ARGS (dname, domain, cls, type, answer, anslen)
#define NQUERY_PARAMS (void *state, const char *dname, int cls, int type, unsigned char *answer, int anslen)
#define NQUERY_ARGS (state, dname, cls, type, answer, anslen)
#define NDOMAIN_PARAMS (void *state, const char *dname, const char *domain, int cls, int type, unsigned char *answer, int anslen)
#define NDOMAIN_ARGS (state, dname, domain, cls, type, answer, anslen)

GUARD_QUERY(res_query, res_query, QUERY_PARAMS, dname, QUERY_ARGS)
GUARD_QUERY(__res_query, res_query, QUERY_PARAMS, dname, QUERY_ARGS)
GUARD_QUERY(res_search, res_search, QUERY_PARAMS, dname, QUERY_ARGS)
GUARD_QUERY(__res_search, res_search, QUERY_PARAMS, dname, QUERY_ARGS)
GUARD_QUERY(res_querydomain, res_querydomain, DOMAIN_PARAMS, dname, DOMAIN_ARGS)
GUARD_QUERY(__res_querydomain, res_querydomain, DOMAIN_PARAMS, dname, DOMAIN_ARGS)
GUARD_QUERY(res_nquery, res_nquery, NQUERY_PARAMS, dname, NQUERY_ARGS)
GUARD_QUERY(__res_nquery, res_nquery, NQUERY_PARAMS, dname, NQUERY_ARGS)
GUARD_QUERY(res_nsearch, res_nsearch, NQUERY_PARAMS, dname, NQUERY_ARGS)
GUARD_QUERY(__res_nsearch, res_nsearch, NQUERY_PARAMS, dname, NQUERY_ARGS)
GUARD_QUERY(res_nquerydomain, res_nquerydomain, NDOMAIN_PARAMS, dname, NDOMAIN_ARGS)
GUARD_QUERY(__res_nquerydomain, res_nquerydomain, NDOMAIN_PARAMS, dname, NDOMAIN_ARGS)

/* A ready-made DNS message could ask about anything: refuse it outright. */
static int refuse_message(void)
{
    report("DNS message");
    h_errno = NO_RECOVERY;
    return -1;
}

int res_send(const unsigned char *msg, int msglen, unsigned char *answer, int anslen)
{
    (void)msg, (void)msglen, (void)answer, (void)anslen;
    return refuse_message();
}

int __res_send(const unsigned char *msg, int msglen, unsigned char *answer, int anslen)
{
    return res_send(msg, msglen, answer, anslen);
}

int res_nsend(void *state, const unsigned char *msg, int msglen, unsigned char *answer, int anslen)
{
    (void)state, (void)msg, (void)msglen, (void)answer, (void)anslen;
    return refuse_message();
}

int __res_nsend(void *state, const unsigned char *msg, int msglen, unsigned char *answer, int anslen)
{
    return res_nsend(state, msg, msglen, answer, anslen);
}
