# SPDX-License-Identifier: MIT
include $(sort $(wildcard $(BR2_EXTERNAL_VIDEOBACKEND_PATH)/package/*/*.mk))
