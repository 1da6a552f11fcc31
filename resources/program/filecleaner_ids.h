// Resource ids of the filecleaner.
#pragma once
