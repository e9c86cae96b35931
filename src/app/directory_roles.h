// The directories the configuration names each have one role: the mailer's
// inbound, the home directory, the mail directories, the outbounds and the
// directory of received files. Files from any node of the network land in
// the last one, so it may share its place with none of the others, where
// the node, its mailer or its tosser would act on them.
#pragma once

// Refuses a received-files directory (received_directory()) that is INBOUND,
// DIR, VASKMAIL, PACKVASKMAIL or BINKOUTBOUND, or lies in an outbound (the
// Binkley-style outbounds of BINKOUTBOUNDDEFAULT, HPFSOUTBOUND, the T-Mail
// file boxes). Names are compared as absolute names from the current
// directory, the home directory. Ex_Fail ("parse_config", "RECEIVED may not
// be <keyword>", the directory).
void check_received_directory();
