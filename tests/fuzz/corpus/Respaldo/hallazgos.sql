USE b;
CREATE TABLE t (
  id int(11) NOT NULL auto_increment,
  c decimal(5,2) unsigned default NULL,
  f float(5,2) default NULL,
  d date default NULL,
  e enum('a','b') default NULL,
  div int(11)
) TYPE=ISAM;
CREATE TABLE range (
  id int(11)
) ENGINE=BDB;
INSERT INTO t VALUES (0,'-1.00',1000,'2004-02-30','',1),(1,9999.99,-1.5e3,'2003-02-29 10:00:00','a',NULL);
INSERT INTO t VALUES (2,NULL,NULL,NULL,NULL,NULL),
(3,'1.5',999.99,'0000-00-00','b',2);
INSERT INTO range VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10),(11);
