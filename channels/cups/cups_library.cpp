// The CUPS client library, opened when the program first talks to a print queue rather than
// linked: linked, it and the thirty libraries it needs cost every start some 6 ms of the
// dynamic loader's work, printing or not. Each function the print queue code calls is defined
// here under its own name and passes the call on to the library's; the compiler checks each
// against the library's own declaration.
//
// Where the library cannot be opened, every call fails as a server that cannot be reached
// does (no connection, no destination), so the listing meets "no printer" and goes on as it
// would with a queue that is not there.
#include <cups/cups.h>
#include <dlfcn.h>

#include <cerrno>

namespace {

void* Library() {
  static void* const handle = dlopen(QUORVALE_CUPS_SONAME, RTLD_LAZY | RTLD_LOCAL);
  return handle;
}

// The library's own function of that name, never this file's (the handle, not the global
// scope, is searched); null when the library is not there.
template <typename Function>
Function Find(const char* name) {
  void* handle = Library();
  return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

}  // namespace

// Calls the library's function of the same name with the arguments given, or gives back the
// failure value when there is none.
#define QUORVALE_CUPS_CALL(name, failure, ...)                 \
  static const auto function = Find<decltype(&::name)>(#name); \
  return function ? function(__VA_ARGS__) : failure
#define QUORVALE_CUPS_CALL_VOID(name, ...)                     \
  static const auto function = Find<decltype(&::name)>(#name); \
  if (function) function(__VA_ARGS__)

extern "C" {

// Connections and addresses.
http_t* httpConnect2(const char* host, int port, http_addrlist_t* addrlist, int family, http_encryption_t encryption,
                     int blocking, int msec, int* cancel) {
  QUORVALE_CUPS_CALL(httpConnect2, nullptr, host, port, addrlist, family, encryption, blocking, msec, cancel);
}
int httpReconnect2(http_t* http, int msec, int* cancel) { QUORVALE_CUPS_CALL(httpReconnect2, -1, http, msec, cancel); }
void httpClose(http_t* http) { QUORVALE_CUPS_CALL_VOID(httpClose, http); }
void httpSetTimeout(http_t* http, double timeout, http_timeout_cb_t cb, void* user_data) {
  QUORVALE_CUPS_CALL_VOID(httpSetTimeout, http, timeout, cb, user_data);
}
int httpGetFd(http_t* http) { QUORVALE_CUPS_CALL(httpGetFd, -1, http); }
int httpFlushWrite(http_t* http) { QUORVALE_CUPS_CALL(httpFlushWrite, -1, http); }
int httpError(http_t* http) { QUORVALE_CUPS_CALL(httpError, EIO, http); }
http_uri_status_t httpSeparateURI(http_uri_coding_t decoding, const char* uri, char* scheme, int schemelen,
                                  char* username, int usernamelen, char* host, int hostlen, int* port, char* resource,
                                  int resourcelen) {
  QUORVALE_CUPS_CALL(httpSeparateURI, HTTP_URI_STATUS_BAD_ARGUMENTS, decoding, uri, scheme, schemelen, username,
                     usernamelen, host, hostlen, port, resource, resourcelen);
}
const char* cupsServer(void) { QUORVALE_CUPS_CALL(cupsServer, ""); }
// Not called by the program: the tests point the client at a server of their own with it.
void cupsSetServer(const char* server) { QUORVALE_CUPS_CALL_VOID(cupsSetServer, server); }
int ippPort(void) { QUORVALE_CUPS_CALL(ippPort, 631); }
http_encryption_t cupsEncryption(void) { QUORVALE_CUPS_CALL(cupsEncryption, HTTP_ENCRYPTION_IF_REQUESTED); }

// Destinations and jobs.
cups_dest_t* cupsGetNamedDest(http_t* http, const char* name, const char* instance) {
  QUORVALE_CUPS_CALL(cupsGetNamedDest, nullptr, http, name, instance);
}
void cupsFreeDests(int num_dests, cups_dest_t* dests) { QUORVALE_CUPS_CALL_VOID(cupsFreeDests, num_dests, dests); }
const char* cupsGetOption(const char* name, int num_options, cups_option_t* options) {
  QUORVALE_CUPS_CALL(cupsGetOption, nullptr, name, num_options, options);
}
const char* cupsUser(void) { QUORVALE_CUPS_CALL(cupsUser, ""); }

// Requests and their answers.
ipp_t* ippNewRequest(ipp_op_t op) { QUORVALE_CUPS_CALL(ippNewRequest, nullptr, op); }
ipp_attribute_t* ippAddString(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, const char* language,
                              const char* value) {
  QUORVALE_CUPS_CALL(ippAddString, nullptr, ipp, group, value_tag, name, language, value);
}
ipp_attribute_t* ippAddStrings(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, int num_values,
                               const char* language, const char* const* values) {
  QUORVALE_CUPS_CALL(ippAddStrings, nullptr, ipp, group, value_tag, name, num_values, language, values);
}
ipp_attribute_t* ippAddInteger(ipp_t* ipp, ipp_tag_t group, ipp_tag_t value_tag, const char* name, int value) {
  QUORVALE_CUPS_CALL(ippAddInteger, nullptr, ipp, group, value_tag, name, value);
}
ipp_attribute_t* ippAddBoolean(ipp_t* ipp, ipp_tag_t group, const char* name, char value) {
  QUORVALE_CUPS_CALL(ippAddBoolean, nullptr, ipp, group, name, value);
}
ipp_t* cupsDoRequest(http_t* http, ipp_t* request, const char* resource) {
  QUORVALE_CUPS_CALL(cupsDoRequest, nullptr, http, request, resource);
}
// A request whose document follows it, written with cupsWriteRequestData, and its answer.
http_status_t cupsSendRequest(http_t* http, ipp_t* request, const char* resource, size_t length) {
  QUORVALE_CUPS_CALL(cupsSendRequest, HTTP_STATUS_ERROR, http, request, resource, length);
}
http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
  QUORVALE_CUPS_CALL(cupsWriteRequestData, HTTP_STATUS_ERROR, http, buffer, length);
}
ipp_t* cupsGetResponse(http_t* http, const char* resource) {
  QUORVALE_CUPS_CALL(cupsGetResponse, nullptr, http, resource);
}
ipp_status_t cupsLastError(void) { QUORVALE_CUPS_CALL(cupsLastError, IPP_STATUS_ERROR_INTERNAL); }
ipp_attribute_t* ippFindAttribute(ipp_t* ipp, const char* name, ipp_tag_t value_tag) {
  QUORVALE_CUPS_CALL(ippFindAttribute, nullptr, ipp, name, value_tag);
}
int ippGetCount(ipp_attribute_t* attr) { QUORVALE_CUPS_CALL(ippGetCount, 0, attr); }
int ippGetInteger(ipp_attribute_t* attr, int element) { QUORVALE_CUPS_CALL(ippGetInteger, 0, attr, element); }
int ippGetBoolean(ipp_attribute_t* attr, int element) { QUORVALE_CUPS_CALL(ippGetBoolean, 0, attr, element); }
const char* ippGetString(ipp_attribute_t* attr, int element, const char** language) {
  QUORVALE_CUPS_CALL(ippGetString, nullptr, attr, element, language);
}
ipp_attribute_t* ippFirstAttribute(ipp_t* ipp) { QUORVALE_CUPS_CALL(ippFirstAttribute, nullptr, ipp); }
ipp_attribute_t* ippNextAttribute(ipp_t* ipp) { QUORVALE_CUPS_CALL(ippNextAttribute, nullptr, ipp); }
const char* ippGetName(ipp_attribute_t* attr) { QUORVALE_CUPS_CALL(ippGetName, nullptr, attr); }
// A request as bytes, for one that is sent without the library (as the process ends).
ipp_state_t ippWriteIO(void* dst, ipp_iocb_t cb, int blocking, ipp_t* parent, ipp_t* ipp) {
  QUORVALE_CUPS_CALL(ippWriteIO, IPP_STATE_ERROR, dst, cb, blocking, parent, ipp);
}
void ippDelete(ipp_t* ipp) { QUORVALE_CUPS_CALL_VOID(ippDelete, ipp); }

}  // extern "C"
