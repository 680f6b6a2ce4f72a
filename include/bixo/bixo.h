#pragma once
// The whole public surface of the BIXO door library in one include: a door needs nothing else
// of the library.
#include <bixo/version.h>

#include <bixo/platform/clock.h>
#include <bixo/platform/cp437.h>
#include <bixo/platform/door_state.h>
#include <bixo/platform/exit.h>
#include <bixo/platform/files.h>
#include <bixo/platform/key_codes.h>
#include <bixo/platform/run_errors.h>
#include <bixo/platform/time_constants.h>
#include <bixo/util/command_line.h>
#include <bixo/util/text_helpers.h>
#include <bixo/door/core/clock_text.h>
#include <bixo/door/core/library_state.h>
#include <bixo/door/core/ra_records.h>
#include <bixo/door/console/door_delay.h>
#include <bixo/door/console/door_files.h>
#include <bixo/door/console/key_input.h>
#include <bixo/door/console/line_input.h>
#include <bixo/door/console/output_channel.h>
#include <bixo/door/console/screen_control.h>
#include <bixo/door/texts/date_text.h>
#include <bixo/door/texts/file_display.h>
#include <bixo/door/texts/text_codes.h>
#include <bixo/door/sysop/status_line.h>
#include <bixo/door/session/door_language.h>
#include <bixo/door/session/bbs_nodes.h>
#include <bixo/door/session/door_hooks.h>
#include <bixo/door/session/door_lifecycle.h>
#include <bixo/door/session/door_log.h>
#include <bixo/door/interbbs/exchange.h>
#include <bixo/door/interbbs/ftn_address.h>
#include <bixo/door/interbbs/packet.h>
#include <bixo/door/interbbs/setting.h>
