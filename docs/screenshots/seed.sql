-- The working directory the README's screenshots are taken in: a few notes, saved IP settings,
-- quick-launch entries and saved logins, all on documentation addresses (198.51.100.0/24).
CREATE TABLE IF NOT EXISTS configdata(id INTEGER PRIMARY KEY, themeColor TEXT,themeLightMode TEXT,selectTermType TEXT,secureCRTPath TEXT,xshellPath TEXT,scanLogPath TEXT,windowsMinHotKey TEXT,windowsMaxHotKey TEXT,userName TEXT,passWord TEXT,tag TEXT,back1 TEXT,back2 TEXT,back3 TEXT);
CREATE TABLE IF NOT EXISTS todolist(id INTEGER PRIMARY KEY, title TEXT,data TEXT,back1 TEXT,back2 TEXT);
CREATE TABLE IF NOT EXISTS ipdata(id INTEGER PRIMARY KEY, name TEXT,ipaddress TEXT,mask TEXT,gateway TEXT,dns1 TEXT,dns2 TEXT,back1 TEXT,back2 TEXT);
CREATE TABLE IF NOT EXISTS qstart(id INTEGER PRIMARY KEY, name TEXT,path TEXT,icon TEXT,cmmd TEXT,back1 TEXT,back2 TEXT);
CREATE TABLE IF NOT EXISTS termdata(id INTEGER PRIMARY KEY,name TEXT, icon TEXT,ip TEXT,port TEXT,username TEXT,password TEXT,protocol TEXT,back1 TEXT,back2 TEXT);

INSERT INTO configdata(id, selectTermType) VALUES (1, 'putty');
INSERT INTO todolist(title, data) VALUES
  ('机房巡检清单', '[{"insert":"每周一检查 UPS 与空调\n"}]'),
  ('交换机端口规划', '[{"insert":"1-24 办公区, 25-48 服务器区\n"}]'),
  ('新建项目', '[{"insert":"重要数据,记得备份..\n"}]');
INSERT INTO ipdata(name, ipaddress, mask, gateway, dns1, dns2) VALUES
  ('办公网', '198.51.100.20', '255.255.255.0', '198.51.100.1', '198.51.100.53', ''),
  ('测试网', '198.51.100.120', '255.255.255.128', '198.51.100.126', '198.51.100.53', '');
INSERT INTO qstart(name, path, icon, cmmd, back1) VALUES
  ('终端', '/usr/bin/xterm', '', '', 'xterm'),
  ('文档', '/usr/share/doc', '', '', 'doc');
INSERT INTO termdata(name, icon, ip, port, username, password, protocol, back1) VALUES
  ('核心交换机', '', '198.51.100.2', '22', 'admin', NULL, 'SSH', 'core'),
  ('文件服务器', '', '198.51.100.10', '3389', 'administrator', NULL, 'RDP', 'files'),
  ('打印机', '', '198.51.100.30', '80', '', NULL, 'HTTP', 'printer');
