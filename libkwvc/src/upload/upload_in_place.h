// The body of an upload on its own connection, and the synchronous upload
// that runs both steps on the caller's thread with a private event loop.
#pragma once

#include <string>

#include "kwvc_conn.h"

struct uploader;
struct upload_request;

// Creates the body connection of the worker's active upload on the worker's
// event base, with `done` as its completion.
int upload_connection_prepare(uploader *worker, kwvc_conn_done_cb done);
// The synchronous "add" call: fills the target and sends phase 0.
int upload_request_ask_location(upload_request *upload);
// Sends the body on the caller's thread; the result of the transfer.
int upload_in_place_run(upload_request *upload);
// Both steps, the statistics and the end of the upload; its result.
int upload_request_run_sync(upload_request *upload);
// What a completed body transfer reports: phase 4 when the reply names the
// file, then phase 3 with the code and the reply's "status".
void upload_report_reply(upload_request *upload, int rc, kwvapora_response *response, bool warn, std::string &status);
